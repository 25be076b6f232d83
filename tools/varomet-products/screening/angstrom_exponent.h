// The Angstrom exponent of a spectral aerosol optical depth: minus the slope
// of the least-squares line of ln AOD against ln wavelength (Angstrom 1929,
// tau = beta lambda^-alpha) over 412-862 nm, the range of the visible and
// near-infrared channels.
#pragma once

#include <span>

namespace screening {

inline constexpr double kAngstromFirstNm = 412;
inline constexpr double kAngstromLastNm = 862;

// aod[i] is the optical depth at firstNm + i nm (the 1 nm grid). NaN when a
// value in the range is missing, not positive, or the grid does not cover
// the range.
double AngstromExponent(std::span<const float> aod, double firstNm);

}  // namespace screening
