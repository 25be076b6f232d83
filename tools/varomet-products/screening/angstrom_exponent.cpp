/*
 * Sums up a least-squares line in logarithms over a fixed band in one pass, giving NaN at the
 * first unusable value.
 */
#include "screening/angstrom_exponent.h"

#include <cmath>

namespace screening {

double AngstromExponent(std::span<const float> aod, double firstNm) {
    const double from = kAngstromFirstNm - firstNm;
    const double to = kAngstromLastNm - firstNm;
    // For a grid from 280 nm the indices run from 132 to 582, so aod needs at least 583 values.
    if (from < 0 || to >= static_cast<double>(aod.size())) return NAN;
    double sx = 0, sy = 0, sxx = 0, sxy = 0, n = 0;
    for (auto i = static_cast<std::size_t>(from); i <= static_cast<std::size_t>(to); ++i) {
        if (!(aod[i] > 0) || !std::isfinite(aod[i])) return NAN;
        const double x = std::log(firstNm + static_cast<double>(i));
        const double y = std::log(static_cast<double>(aod[i]));
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        n += 1;
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return -slope;
}

}  // namespace screening
