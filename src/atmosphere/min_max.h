// Minimum and maximum of two reals that pass not-a-number on (either argument
// NaN gives NaN), so a clamp never turns a failed computation into a
// plausible-looking number.
#pragma once

#include <cmath>
#include <limits>

namespace atmosphere {

inline double minOf(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
    return b < a ? b : a;
}

inline double maxOf(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
    return b > a ? b : a;
}

}  // namespace atmosphere
