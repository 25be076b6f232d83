// Ozone: effective ozone temperature, ozone optical depth and transmittance for
// a column, and the retrieval of the column from the 610 nm channel.
//
// Cross-sections with a quadratic-free temperature dependence
// k1 * (k2 * g + 1) / (k3 * g + 1), g = 1 - T / T_ref (SMARTS 2.9.5 ozone model,
// Gueymard 2001), in the UV/visible (280-1091 nm) and infrared (2470-4000 nm).
// Columns in atm-cm (1 atm-cm = 1000 DU).
#pragma once

#include <cstdint>

#include "records/atm_data.h"
#include "records/instrument_setup.h"
#include "records/row_inputs.h"
#include "records/row_results.h"

namespace atmosphere {

// results' T_ozone (K) from the site altitude (m) and the ambient
// temperature (K) of inputs, linear in altitude between the whole-kilometre
// rows of Tc_o3 and limited to that row's range. Leaves T_ozone unchanged
// when the floored altitude (km) is not among the first 101 altitudes of the
// table.
void CalculateOzoneTemperature(const records::RowInputs& inputs, const records::AtmosphericData& atmData,
                               records::RowResults& results);

// results' Ozone_optical_depth and Ozone_transmission for column ab_o3
// (atm-cm) at ozone air mass am_o3, with the cross-sections at results'
// T_ozone: arrays of the length of results' Wavelength_array whose element k
// belongs to trunc(Wavelength_array[0]) + k nm.
void ozoneAbsorption(double ab_o3, double am_o3, const records::InstrumentSetup& setup,
                     const records::AtmosphericData& atmData, records::RowResults& results);

// Retrieves results' Ab_o3: starts from the site's climatology for month
// (1-12), fits the Angstrom law on the ozone channel's neighbours, then
// searches the column in [0, 2] atm-cm that reproduces the ozone channel's
// current (inputs). Leaves the full-grid transmittance of the result and the
// climatological guess; a missing climatology or band is a step fault.
void ExtractOzoneAbsorption(const records::InstrumentSetup& setup, const records::RowInputs& inputs,
                            const records::AtmosphericData& atmData, double elevationDeg, std::int64_t month,
                            std::int64_t numVMET, records::RowResults& results);

}  // namespace atmosphere
