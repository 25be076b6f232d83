// Batch-mode start-up: site settings, calibration, reference data.
#pragma once

#include "instrument/instrument.h"
#include "records/error.h"
#include "records/records.h"
#include "reference_data/reference_data.h"
#include "station/user_settings.h"

namespace batch {

struct StartUp {
    station::UserSettings settings;
    records::Calibration calibration;
    instrument::Instrument instrument;  // described from the calibration
    reference_data::ReferenceTables tables;
    records::MaybeError error;
};

// Reads the site settings, finds and checks the calibration file beside the
// executable, describes the instrument and loads the reference data; reports
// every failure itself.
StartUp Initialize();

}  // namespace batch
