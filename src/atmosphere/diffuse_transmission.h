// Correction of the global spectrum's short-wave end with modelled diffuse
// sky light.
#pragma once

#include "numeric/array.h"
#include "records/atm_data.h"
#include "records/instrument_setup.h"
#include "records/row_inputs.h"
#include "records/row_results.h"

namespace atmosphere {

// Runs the diffuse-sky model (gases along the diffuse path, the reference
// aerosol of optical depth 0.1 at 500 nm, multiple scattering, aerosol and
// Rayleigh diffuse parts), blends the modelled diffuse spectrum half and half
// with Irr_spectrum (the solver's global spectrum, W/m2/nm, at least N values
// on the 280 + i nm grid), scales the blend to the solver's irradiance between
// 355 and 374 nm and writes it into Irr_spectrum from 280 to 357 nm (elements
// 0 to 77). Elements from 358 nm on are left exactly as passed.
// results must hold the fitted direct model (Rayleigh, ozone optical depth,
// the diffuse water-vapour transmittance); inputs the gas inputs and Am0.
// atmData is passed on to the gas steps, which replace results' mixed and
// trace gas arrays with their diffuse-path values.
void DiffuseTransmission(const records::InstrumentSetup& setup, const records::RowInputs& inputs,
                         const records::AtmosphericData& atmData, numeric::Vector& Irr_spectrum, double elevationDeg,
                         records::RowResults& results);

}  // namespace atmosphere
