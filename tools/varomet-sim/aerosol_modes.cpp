/*
 * Evaluates each mode at a wavelength and sums the modes with the single law over the grid.
 */
#include "aerosol_modes.h"

#include <cmath>
#include <cstddef>

#include "records/constants.h"

namespace varometsim {

double ModeOpticalDepth(const AerosolMode& mode, double nm) {
    if (mode.aod500 == 0) return 0;
    if (mode.curvature == 0) return mode.aod500 * std::pow(nm / 500, -mode.alpha);
    const double x = std::log(nm / 500);
    // For aod500 0.2, alpha 1 and curvature -0.5, 1000 nm gives x = 0.693 and about 0.079, against
    // 0.1 without curvature.
    return mode.aod500 * std::exp((-mode.alpha) * x + (mode.curvature * x) * x);
}

numeric::Vector MixtureOpticalDepth(double lawAod500, double lawAlpha, const AerosolMode& fine,
                                    const AerosolMode& coarse) {
    const auto n = static_cast<std::size_t>(records::kGridLength);
    // At 500 nm the factor 0.5^alpha cancels the power below, leaving lawAod500.
    const double beta = lawAod500 * std::pow(0.5, lawAlpha);
    numeric::Vector tau(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double nm = records::kGridFirstWavelength + static_cast<double>(i);
        const double law = lawAod500 == 0 ? 0 : beta * std::pow(nm / 1000, -lawAlpha);
        tau[i] = (law + ModeOpticalDepth(fine, nm)) + ModeOpticalDepth(coarse, nm);
    }
    return tau;
}

}  // namespace varometsim
