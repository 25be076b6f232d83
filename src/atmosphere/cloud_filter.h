// Clear-sky screen of the direct instrument's retrievals.
//
// The broadband direct irradiance of the solved spectrum is compared with a
// clear-sky reference built from the same gas, climatological ozone and water
// transmittances and a low fixed aerosol load (optical depth 0.05 at 500 nm).
// Retrievals of a row that is not clear enough, with the sun too low, or (for
// ozone) outside 0.1-0.65 atm-cm are replaced by -1.
#pragma once

#include <cstdint>

#include "records/records.h"
#include "records/instrument_setup.h"
#include "records/row_inputs.h"
#include "records/row_results.h"

namespace atmosphere {

// Reads Elevation and Irr_spectrum (W/m2/nm) of processedData, never
// changing the spectrum; the reference is Am0 of inputs times the Rayleigh,
// gas, climatological ozone and water transmittances of results. Writes
// Ab_h2o, Ab_o3 and the water-vapour, ozone and aerosol arrays of results.
void CloudFilter(const records::InstrumentSetup& setup, const records::RowInputs& inputs,
                 const records::ProcessedData& processedData, records::RowResults& results);

}  // namespace atmosphere
