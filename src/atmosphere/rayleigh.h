// Molecular (Rayleigh) scattering of the direct beam.
#pragma once

#include "records/vmet.h"

namespace atmosphere {

// Fills Rayleigh_optical_depth and Rayleigh_transmission at every wavelength
// of Wavelength_array (nm) from PressureRatio and the Rayleigh air mass at
// solar elevation elv (degrees).
void RayleighScattering(records::Vmet& vmet, double elv);

}  // namespace atmosphere
