// Relative optical air mass of each atmospheric constituent.
#pragma once

#include <string_view>

#include "atmTransmission/constants.h"

namespace atmTransmission {

// Relative air mass (dimensionless) of the constituent named atmConstituent
// (exact, case-sensitive: "Rayleigh", "O3", "H2O", "Aerosols", ...) at solar
// elevation elv (degrees, 0 or more). For product_type "global" the zenith
// angle is limited near the horizon (86 deg for "O4", 75 deg for every name
// but "O3" and "Aerosols"). Unknown names get the plane-parallel 1 / cos Z.
//
// Looks the name up once: call it once per step, not per wavelength.
double calculateAirmass(std::string_view atmConstituent, double elv, std::string_view product_type);

}  // namespace atmTransmission
