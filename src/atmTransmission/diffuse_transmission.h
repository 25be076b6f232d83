// Correction of the global spectrum's short-wave end with modelled diffuse
// sky light.
#pragma once

#include "numgo/array.h"
#include "variables/atm_data.h"
#include "variables/vmet.h"

namespace atmTransmission {

// Runs the diffuse-sky model (gases along the diffuse path, the reference
// aerosol of optical depth 0.1 at 500 nm, multiple scattering, aerosol and
// Rayleigh diffuse parts), blends the modelled diffuse spectrum half and half
// with Irr_spectrum (the solver's global spectrum, W/m2/nm, at least N values
// on the 280 + i nm grid), scales the blend to the solver's irradiance between
// 355 and 374 nm and writes it into Irr_spectrum from 280 to 357 nm (elements
// 0 to 77). Elements from 358 nm on are left exactly as passed.
// vmet must hold the fitted direct model (Rayleigh, ozone optical depth, the
// diffuse water-vapour transmittance and the gas inputs); atmData is passed on
// to the gas steps. elv: solar elevation, degrees.
void DiffuseTransmission(variables::Vmet& vmet, const variables::AtmosphericData& atmData,
                         numgo::Vector& Irr_spectrum, double elv);

}  // namespace atmTransmission
