// Clear-sky screen of the direct instrument's retrievals.
//
// The broadband direct irradiance of the solved spectrum is compared with a
// clear-sky reference built from the same gas, climatological ozone and water
// transmittances and a low fixed aerosol load (optical depth 0.05 at 500 nm).
// Retrievals of a row that is not clear enough, with the sun too low, or (for
// ozone) outside 0.1-0.65 atm-cm are replaced by -1.
#pragma once

#include <cstdint>

#include "records/atm_data.h"
#include "records/records.h"
#include "records/vmet.h"

namespace atmosphere {

// Reads Elevation and Irr_spectrum of processedData; never changes the
// spectrum. atmData and numVMET are accepted for the solver's uniform call
// and not read.
void CloudFilter(records::Vmet& vmet, const records::ProcessedData& processedData,
                 const records::AtmosphericData& atmData, std::int64_t numVMET);

}  // namespace atmosphere
