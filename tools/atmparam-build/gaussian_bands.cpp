/*
 * Sums Gaussian bands; one width from its centre a band gives strength / e.
 */
#include "gaussian_bands.h"

#include <cmath>

namespace atmparam {

double Bands(const std::vector<Band>& bands, double nm) {
    double sum = 0;
    for (const auto& b : bands) sum += b.strength * std::exp(-std::pow((nm - b.centre) / b.width, 2));
    return sum;
}

}  // namespace atmparam
