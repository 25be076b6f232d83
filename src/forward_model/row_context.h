// What every row of a run shares: the instrument, its reference tables and
// calibration and the site, set up once at start-up and only read after.
#pragma once

#include <cstdint>

#include "instrument/instrument.h"
#include "records/records.h"
#include "reference_data/reference_data.h"

namespace forward_model {

struct RowContext {
    const instrument::Instrument& instrument;
    const reference_data::ReferenceTables& tables;
    const records::Calibration& calibration;
    const records::GeoLocation& location;
    std::int64_t currentVMET = 0;  // the ozone-climatology site index
};

}  // namespace forward_model
