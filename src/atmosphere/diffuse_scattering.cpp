// Diffuse irradiance of a cloudless atmosphere after Gueymard's SMARTS model
// (aerosol forward-scattering fraction, Rayleigh scattering function and the
// ultraviolet correction regressions).
#include "atmosphere/diffuse_scattering.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "atmosphere/airmass.h"
#include "numeric/math.h"

namespace atmosphere {
namespace {

constexpr std::size_t index_550nm = gridIndexOf(550);
constexpr std::size_t uv_correction_points = gridIndexOf(295);  // 280 ... 294 nm
constexpr double rayleigh_transmission_power = 0.167;
constexpr double min_scattered_transmission = 1e-10;
constexpr double max_rayleigh_zenith = 75;  // deg
constexpr double max_aerosol_airmass = 20;

}  // namespace

void diffuseAerosolScattering(records::Vmet& vmet, double elv) {
    const auto n = static_cast<std::size_t>(vmet.N);
    const double cz = std::cos(numeric::Deg2Rad(90 - elv));
    records::Vector out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double alg = std::log(1 - vmet.Asymetric_factor[i]);
        const double afs = ((0.4129 * alg + 0.1595) * alg + 1.459) * alg;
        const double bfs = ((-0.3824 - 0.5874 * alg) * alg + 0.0783) * alg;
        const double fa1 = 1 - 0.5 * std::exp((afs + bfs * cz) * cz);
        out[i] = fa1 * vmet.AM0_absorbed_irradiance[i] *
                 std::pow(vmet.Rayleigh_transmission[i], rayleigh_transmission_power) *
                 (1 - vmet.Aerosols_transmission_scattered[i]) * vmet.Fda00[i] * vmet.Fdazt[i];
    }
    vmet.Diffuse_aerosols_transmission = std::move(out);
}

void diffuseRayleighScattering(records::Vmet& vmet, double elv) {
    const auto n = static_cast<std::size_t>(vmet.N);
    const double zenith = std::min(max_rayleigh_zenith, 90 - elv);
    const double cz = std::cos(numeric::Deg2Rad(zenith));
    const double epsir = 0.17 * (1 - std::exp(-8 * cz));
    const double sigmar = 3.65 - 2.3 * std::exp(-4 * cz);
    const double power = 0.72 + cz;
    records::Vector out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double tau_r = vmet.Rayleigh_optical_depth[i];
        const double fr = epsir <= tau_r ? 0.5 * std::exp(-std::pow((tau_r - epsir) / sigmar, power)) : 0.5;
        out[i] = vmet.AM0_absorbed_irradiance[i] * fr * (1 - vmet.Rayleigh_transmission[i]) *
                 std::pow(std::max(vmet.Aerosols_transmission_scattered[i], min_scattered_transmission),
                          rayleigh_transmission_power);
    }
    vmet.Diffuse_rayleigh_transmission = std::move(out);
}

void diffuseIrradiance(records::Vmet& vmet, double elv) {
    const auto n = static_cast<std::size_t>(vmet.N);
    const double m = std::min(calculateAirmass(Constituent::Aerosols, elv, vmet.Product_type), max_aerosol_airmass);
    const double m2 = m * m;
    const double m3 = m2 * m;
    const double m4 = m3 * m;
    const double t5 = vmet.Aerosols_optical_depth_simulated[index_550nm];
    const double t52 = t5 * t5;
    const double t505 = std::sqrt(t5);

    const bool low_sun = elv < 45;
    double fdifa0, fdifa1, fdifb0 = 0, fdifb1 = 0, fdifb2 = 0;
    if (low_sun) {
        const double m05 = std::sqrt(m);
        fdifa0 = (-81.197 - 42.369 * m + 1.6385 * m2 + 117.14 * m05) / (1 + 0.0048737 * m2);
        fdifa1 = (287.15 + 148.6 * m - 5.6994 * m2 - 410.8 * m05) / (1 + 0.005139 * m2);
        fdifb0 = (3.1461 + 4.3549 * t5 - 0.023703 * t52 - 5.3845 * t505) / (1 + 1.8418 * t52);
        fdifb1 = (-0.34571 - 0.1714 * t5 - 0.0022115 * t52 + 0.55363 * t505) / (1 + 0.046034 * t52);
        fdifb2 = (0.017953 + 0.087827 * t5 - 0.016289 * t52 - 0.065605 * t505) / (1 + 3.231 * t52);
    } else {
        fdifa0 = (-405.89 + 669.51 * m - 421.72 * m3 + 163.26 * m4) / (1 - 1.7483 * m + 0.86666 * m2);
        fdifa1 = (1375.2 - 2268.7 * m + 1430.2 * m3 - 553.82 * m4) / (1 - 1.7459 * m + 0.86337 * m2);
    }
    const double fdiftz_uv = low_sun ? fdifb2 * m2 + fdifb1 * m + fdifb0 : 1.0;

    records::Vector out(n);
    for (std::size_t i = 0; i < n; ++i) {
        double fdifz = 1;
        double fdiftz = 1;
        if (i < uv_correction_points) {
            fdifz = vmet.Wavelength_array[i] * fdifa1 / 1000 + fdifa0;
            fdiftz = fdiftz_uv;
        }
        out[i] = fdifz * fdiftz * (vmet.Diffuse_rayleigh_transmission[i] + vmet.Diffuse_aerosols_transmission[i]);
    }
    vmet.Diffuse_irradiance = std::move(out);
}

}  // namespace atmosphere
