#include "atmosphere/rayleigh.h"

#include <cmath>

#include "atmosphere/airmass.h"

namespace atmosphere {

namespace {

// Rayleigh optical depth at 101.325 kPa as the inverse of a polynomial in the
// wavelength um (micrometres), Gueymard's SMARTS2 fit (C. A. Gueymard,
// FSEC-PF-270-95, 1995; Solar Energy 71 (2001) 325-346):
//   tau = P / (a4 um^4 - a2 um^2 + a0 - a_2 um^-2),  P = p / 101.325 kPa
struct RayleighFit {
    double a4, a2, a0, a_2;
};
constexpr RayleighFit kRayleighFit{117.3405, 1.5107, 0.017535, (1.0 / 10000) * 8.7743};

}  // namespace

double RayleighOpticalDepth(double wavelengthNm, double pressureRatio) {
    const RayleighFit& c = kRayleighFit;
    const double um = wavelengthNm / 1000;
    // Left to right in the order of the published polynomial.
    const double denominator = c.a4 * std::pow(um, 4.0) - c.a2 * std::pow(um, 2.0) + c.a0 - c.a_2 * std::pow(um, -2.0);
    return pressureRatio / denominator;
}

void RayleighScattering(const numeric::Vector& wavelengthNm, double pressureRatio, double elevationDeg,
                        records::InstrumentKind kind, records::RowResults& results) {
    const double m = calculateAirmass(Constituent::Rayleigh, elevationDeg, kind);
    const std::size_t n = wavelengthNm.size();
    results.Rayleigh_optical_depth.resize(n);
    results.Rayleigh_transmission.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double tau = RayleighOpticalDepth(wavelengthNm[i], pressureRatio);
        results.Rayleigh_optical_depth[i] = tau;
        results.Rayleigh_transmission[i] = std::exp(-tau * m);
    }
}

}  // namespace atmosphere
