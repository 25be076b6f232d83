// Relative optical air masses of the direct beam, one coefficient set per
// atmospheric constituent (Gueymard's SMARTS fits: m = 1 / (cos Z + a1 Z^a2 (a3 - Z)^a4),
// Z the zenith angle in degrees).
#pragma once

#include <string_view>

namespace atmTransmission {

// Stopping tolerance of the simplex fit (percent) and lower bound of the
// water-vapour column (cm).
inline constexpr double err_margin_op = 0.001;

// Relative air mass of atmConstituent at solar elevation elv (degrees) for the
// instrument kind product_type ("direct" or "global"). Names are compared
// exactly; an unknown name gets the plane-parallel 1 / cos Z. For "global" the
// zenith angle is limited to 75 degrees (86 for "O4"), except for "O3" and
// "Aerosols".
double calculateAirmass(std::string_view atmConstituent, double elv, std::string_view product_type);

}  // namespace atmTransmission
