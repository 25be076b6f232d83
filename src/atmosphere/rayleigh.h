// Molecular (Rayleigh) scattering of the direct beam.
#pragma once

#include "records/vmet.h"

namespace atmosphere {

// Rayleigh optical depth at wavelengthNm for the pressure ratio p / 101.325
// kPa: Gueymard's SMARTS2 fit (rayleigh.cpp).
double RayleighOpticalDepth(double wavelengthNm, double pressureRatio);

// Fills Rayleigh_optical_depth and Rayleigh_transmission at every wavelength
// of Wavelength_array (nm) from PressureRatio and the Rayleigh air mass at
// solar elevation elv (degrees).
void RayleighScattering(records::Vmet& vmet, double elv);

}  // namespace atmosphere
