#include "atmTransmission/airmass.h"

#include <algorithm>
#include <cmath>

#include "numgo/math.h"

namespace atmTransmission {

namespace {

struct AirmassCoefficients {
    std::string_view name;
    double a1, a2, a3, a4;
};

// Air-mass coefficients per constituent (SMARTS 2.9.5, Gueymard 1995/2001).
// Names sharing a row use the same vertical profile.
constexpr AirmassCoefficients coefficients[] = {
    {"Rayleigh", 0.48353, 0.095846, 96.741, -1.754},
    {"O3", 1.0651, 0.6379, 101.8, -2.2694},
    {"BrO", 1.0651, 0.6379, 101.8, -2.2694},
    {"O2", 0.65779, 0.064713, 96.974, -1.8084},
    {"O4", 0.65779, 0.064713, 96.974, -1.8084},
    {"CO2", 0.65786, 0.064688, 96.974, -1.8083},
    {"CO", 0.505, 0.063191, 95.899, -1.917},
    {"N2", 0.38155, 8.871 * 1e-5, 95.195, -1.8053},
    {"NO", 0.77738, 0.11075, 100.34, -1.5794},
    {"N2O", 0.61696, 0.060787, 96.632, -1.8279},
    {"CH2O", 0.61696, 0.060787, 96.632, -1.8279},
    {"NO2", 1.1212, 1.6132, 111.55, -3.2629},
    {"NO3", 1.1212, 1.6132, 111.55, -3.2629},
    {"ClNO", 1.1212, 1.6132, 111.55, -3.2629},
    {"HNO2", 1.044, 0.78456, 103.15, -2.4794},
    {"HNO3", 1.044, 0.78456, 103.15, -2.4794},
    {"SO2", 0.63454, 0.0099198, 95.804, -2.0573},
    {"NH3", 0.32101, 0.010693, 94.337, -2.0548},
    {"CH4", 0.49381, 0.35569, 98.23, -2.1616},
    {"H2O", 0.10648, 0.11423, 93.781, -1.9203},
    {"Aerosols", 0.16851, 0.18198, 95.318, -1.9542},
};

}  // namespace

double calculateAirmass(std::string_view atmConstituent, double elv, std::string_view product_type) {
    double z = 90 - elv;
    if (product_type == "global") {
        if (atmConstituent == "O4") {
            z = std::min(z, 86.0);
        } else if (atmConstituent != "O3" && atmConstituent != "Aerosols") {
            z = std::min(z, 75.0);
        }
    }
    const double zr = (numgo::Pi * z) / 180;
    const double cos_z = std::cos(zr);
    for (const auto& c : coefficients) {
        if (c.name != atmConstituent) continue;
        const double p1 = std::pow(z, c.a2);
        const double p2 = std::pow(c.a3 - z, c.a4);
        return 1 / ((c.a1 * p1) * p2 + cos_z);
    }
    return 1 / cos_z;
}

}  // namespace atmTransmission
