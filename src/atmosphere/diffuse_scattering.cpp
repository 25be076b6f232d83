// Diffuse irradiance of a cloudless atmosphere after Gueymard's SMARTS model
// (aerosol forward-scattering fraction, Rayleigh scattering function and the
// ultraviolet correction regressions).
#include "atmosphere/diffuse_scattering.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "atmosphere/airmass.h"
#include "atmosphere/multiple_scattering_tables.h"
#include "numeric/math.h"

namespace atmosphere {
namespace {

constexpr std::size_t index_550nm = gridIndexOf(550);
constexpr std::size_t uv_correction_points = gridIndexOf(295);  // 280 ... 294 nm
constexpr double rayleigh_transmission_power = 0.167;
constexpr double min_scattered_transmission = 1e-10;
constexpr double max_rayleigh_zenith = 75;  // deg
constexpr double max_aerosol_airmass = 20;
constexpr double uv_high_sun_elevation = 45;  // deg: the ultraviolet correction's high-sun regressions from here

using multiple_scattering_tables::evaluate;
using multiple_scattering_tables::powersOf;
using multiple_scattering_tables::Regression;

// Aerosol forward-scattering fraction of SMARTS2 (Gueymard 1995, FSEC-PF-270-95):
// Fa = 1 - 0.5 exp((AFS + BFS cos Z) cos Z) with, in x = ln(1 - g),
// AFS = ((a2 x + a1) x + a0) x and BFS = ((b2 x + b1) x + b0) x.
struct CubicInLog {
    double c0, c1, c2;
};
constexpr CubicInLog kAfs{1.459, 0.1595, 0.4129};
constexpr CubicInLog kBfs{0.0783, -0.3824, -0.5874};

// Rayleigh scattering function of SMARTS2: Fr = 0.5 exp(-((tau_r - eps) / sigma)^(0.72 + cos Z))
// for tau_r at or above eps, else 0.5, with eps = 0.17 (1 - exp(-8 cos Z)) and
// sigma = 3.65 - 2.3 exp(-4 cos Z).
constexpr double kEpsScale = 0.17, kEpsRate = 8;
constexpr double kSigmaBase = 3.65, kSigmaScale = 2.3, kSigmaRate = 4;
constexpr double kPowerBase = 0.72;

// Ultraviolet correction of the diffuse irradiance, 280-294 nm (SMARTS2),
// Fdifz = lambda(um) fdifa1 + fdifa0 and, below 45 deg elevation, the factor
// Fdiftz = fdifb2 m^2 + fdifb1 m + fdifb0: rational regressions in the aerosol
// air mass m (at most 20) and in the aerosol optical depth T at 550 nm, in the
// row layout of multiple_scattering_tables.h.
//                                  c0        c1        c2          c3       c4       cs         d1       d2         ds
// fdifa0, fdifa1 in m, elevation below 45 deg
constexpr Regression kFdifa0LowSun {-81.197,  -42.369,  1.6385,     0,       0,       117.14,    0,       0.0048737, 0};
constexpr Regression kFdifa1LowSun {287.15,   148.6,    -5.6994,    0,       0,       -410.8,    0,       0.005139,  0};
// fdifb0, fdifb1, fdifb2 in T, elevation below 45 deg
constexpr Regression kFdifb0       {3.1461,   4.3549,   -0.023703,  0,       0,       -5.3845,   0,       1.8418,    0};
constexpr Regression kFdifb1       {-0.34571, -0.1714,  -0.0022115, 0,       0,       0.55363,   0,       0.046034,  0};
constexpr Regression kFdifb2       {0.017953, 0.087827, -0.016289,  0,       0,       -0.065605, 0,       3.231,     0};
// fdifa0, fdifa1 in m, elevation 45 deg and above
constexpr Regression kFdifa0HighSun{-405.89,  669.51,   0,          -421.72, 163.26,  0,         -1.7483, 0.86666,   0};
constexpr Regression kFdifa1HighSun{1375.2,   -2268.7,  0,          1430.2,  -553.82, 0,         -1.7459, 0.86337,   0};
}  // namespace

void diffuseAerosolScattering(const records::InstrumentSetup& setup, double elevationDeg,
                              records::RowResults& results) {
    const auto n = static_cast<std::size_t>(setup.N);
    const double cz = std::cos(numeric::Deg2Rad(90 - elevationDeg));
    records::Vector out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double alg = std::log(1 - results.Asymetric_factor[i]);
        const double afs = ((kAfs.c2 * alg + kAfs.c1) * alg + kAfs.c0) * alg;
        const double bfs = ((kBfs.c2 * alg + kBfs.c1) * alg + kBfs.c0) * alg;
        const double fa1 = 1 - 0.5 * std::exp((afs + bfs * cz) * cz);
        out[i] = fa1 * results.AM0_absorbed_irradiance[i] *
                 std::pow(results.Rayleigh_transmission[i], rayleigh_transmission_power) *
                 (1 - results.Aerosols_transmission_scattered[i]) * results.Fda00[i] * results.Fdazt[i];
    }
    results.Diffuse_aerosols_transmission = std::move(out);
}

void diffuseRayleighScattering(const records::InstrumentSetup& setup, double elevationDeg,
                               records::RowResults& results) {
    const auto n = static_cast<std::size_t>(setup.N);
    const double zenith = std::min(max_rayleigh_zenith, 90 - elevationDeg);
    const double cz = std::cos(numeric::Deg2Rad(zenith));
    const double epsir = kEpsScale * (1 - std::exp(-kEpsRate * cz));
    const double sigmar = kSigmaBase - kSigmaScale * std::exp(-kSigmaRate * cz);
    const double power = kPowerBase + cz;
    records::Vector out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double tau_r = results.Rayleigh_optical_depth[i];
        const double fr = epsir <= tau_r ? 0.5 * std::exp(-std::pow((tau_r - epsir) / sigmar, power)) : 0.5;
        out[i] = results.AM0_absorbed_irradiance[i] * fr * (1 - results.Rayleigh_transmission[i]) *
                 std::pow(std::max(results.Aerosols_transmission_scattered[i], min_scattered_transmission),
                          rayleigh_transmission_power);
    }
    results.Diffuse_rayleigh_transmission = std::move(out);
}

void diffuseIrradiance(const records::InstrumentSetup& setup, double elevationDeg, records::RowResults& results) {
    const auto n = static_cast<std::size_t>(setup.N);
    const double m = std::min(calculateAirmass(Constituent::Aerosols, elevationDeg, setup.Product_type),
                              max_aerosol_airmass);
    const double m2 = m * m;
    const auto mp = powersOf(m);
    const double t5 = results.Aerosols_optical_depth_simulated[index_550nm];

    const bool low_sun = elevationDeg < uv_high_sun_elevation;
    double fdifa0, fdifa1, fdifb0 = 0, fdifb1 = 0, fdifb2 = 0;
    if (low_sun) {
        const auto tp = powersOf(t5);
        fdifa0 = evaluate(kFdifa0LowSun, mp);
        fdifa1 = evaluate(kFdifa1LowSun, mp);
        fdifb0 = evaluate(kFdifb0, tp);
        fdifb1 = evaluate(kFdifb1, tp);
        fdifb2 = evaluate(kFdifb2, tp);
    } else {
        fdifa0 = evaluate(kFdifa0HighSun, mp);
        fdifa1 = evaluate(kFdifa1HighSun, mp);
    }
    const double fdiftz_uv = low_sun ? fdifb2 * m2 + fdifb1 * m + fdifb0 : 1.0;

    records::Vector out(n);
    for (std::size_t i = 0; i < n; ++i) {
        double fdifz = 1;
        double fdiftz = 1;
        if (i < uv_correction_points) {
            fdifz = results.Wavelength_array[i] * fdifa1 / 1000 + fdifa0;
            fdiftz = fdiftz_uv;
        }
        out[i] = fdifz * fdiftz * (results.Diffuse_rayleigh_transmission[i] + results.Diffuse_aerosols_transmission[i]);
    }
    results.Diffuse_irradiance = std::move(out);
}

}  // namespace atmosphere
