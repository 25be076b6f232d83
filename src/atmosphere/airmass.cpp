#include "atmosphere/airmass.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "numeric/math.h"

namespace atmosphere {

namespace {

// m = 1 / (cos Z + a1 * Z^a2 * (a3 - Z)^a4), Z in degrees: the constituent
// air-mass fits of Gueymard's SMARTS model (Gueymard 1995, 2001), one row per
// Constituent in its order. Constituents that share a vertical profile share
// coefficients.
struct AirmassCoefficients {
    Constituent constituent;
    double a1, a2, a3, a4;
};

constexpr AirmassCoefficients kAirmassTable[] = {
    {Constituent::Rayleigh, 0.48353, 0.095846, 96.741, -1.754},
    {Constituent::O3, 1.0651, 0.6379, 101.8, -2.2694},
    {Constituent::BrO, 1.0651, 0.6379, 101.8, -2.2694},
    {Constituent::O2, 0.65779, 0.064713, 96.974, -1.8084},
    {Constituent::O4, 0.65779, 0.064713, 96.974, -1.8084},
    {Constituent::CO2, 0.65786, 0.064688, 96.974, -1.8083},
    {Constituent::CO, 0.505, 0.063191, 95.899, -1.917},
    {Constituent::N2, 0.38155, 8.871 * 1e-5, 95.195, -1.8053},
    {Constituent::NO, 0.77738, 0.11075, 100.34, -1.5794},
    {Constituent::N2O, 0.61696, 0.060787, 96.632, -1.8279},
    {Constituent::CH2O, 0.61696, 0.060787, 96.632, -1.8279},
    {Constituent::NO2, 1.1212, 1.6132, 111.55, -3.2629},
    {Constituent::NO3, 1.1212, 1.6132, 111.55, -3.2629},
    {Constituent::ClNO, 1.1212, 1.6132, 111.55, -3.2629},
    {Constituent::HNO2, 1.044, 0.78456, 103.15, -2.4794},
    {Constituent::HNO3, 1.044, 0.78456, 103.15, -2.4794},
    {Constituent::SO2, 0.63454, 0.0099198, 95.804, -2.0573},
    {Constituent::NH3, 0.32101, 0.010693, 94.337, -2.0548},
    {Constituent::CH4, 0.49381, 0.35569, 98.23, -2.1616},
    {Constituent::H2O, 0.10648, 0.11423, 93.781, -1.9203},
    {Constituent::Aerosols, 0.16851, 0.18198, 95.318, -1.9542},
};

// Largest zenith angles (degrees) the global instrument's air masses use: its
// horizontal diffuser makes the slant paths beyond them meaningless.
constexpr double kGlobalZenithLimitO4 = 86;
constexpr double kGlobalZenithLimit = 75;

constexpr bool tableInConstituentOrder() {
    for (std::size_t i = 0; i < std::size(kAirmassTable); ++i) {
        if (static_cast<std::size_t>(kAirmassTable[i].constituent) != i) return false;
    }
    return std::size(kAirmassTable) == static_cast<std::size_t>(Constituent::Aerosols) + 1;
}
static_assert(tableInConstituentOrder(), "one air-mass row per Constituent, in its order");

}  // namespace

double calculateAirmass(Constituent atmConstituent, double elevationDeg, records::InstrumentKind product_type) {
    double z = 90 - elevationDeg;
    if (product_type == records::InstrumentKind::Global) {
        if (atmConstituent == Constituent::O4) {
            z = std::min(z, kGlobalZenithLimitO4);
        } else if (atmConstituent != Constituent::O3 && atmConstituent != Constituent::Aerosols) {
            z = std::min(z, kGlobalZenithLimit);
        }
    }
    const double zr = (numeric::Pi * z) / 180;
    const double cos_z = std::cos(zr);
    const AirmassCoefficients* c = &kAirmassTable[static_cast<std::size_t>(atmConstituent)];
    const double p1 = std::pow(z, c->a2);
    const double p2 = std::pow(c->a3 - z, c->a4);
    return 1 / ((c->a1 * p1) * p2 + cos_z);
}

}  // namespace atmosphere
