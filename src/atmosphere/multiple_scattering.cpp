// Parametrisation of the diffuse irradiance of a cloudless atmosphere after
// Gueymard's SMARTS model: the coefficients below are the published
// regressions in the aerosol optical depth at 550 nm (T), the aerosol air mass
// and the ozone air mass (M).
#include "atmosphere/multiple_scattering.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <cmath>
#include <cstddef>
#include <utility>

#include "atmosphere/airmass.h"
#include "atmosphere/constants.h"
#include "atmosphere/multiple_scattering_tables.h"
#include "numeric/math.h"

namespace atmosphere {
namespace {

constexpr std::size_t index_550nm = gridIndexOf(550);
constexpr std::size_t index_294nm = gridIndexOf(294);  // Fdazt applies from 294 nm on
constexpr double max_uv_wavelength = 400;  // nm; the ozone and tra regressions stop here

using multiple_scattering_tables::evaluate;
using multiple_scattering_tables::Powers;
using multiple_scattering_tables::powersOf;
using multiple_scattering_tables::Regression;

// The values of a set of regressions at the same powers.
template <std::size_t N>
std::array<double, N> evaluateAll(const std::array<Regression, N>& rows, const Powers& p) {
    std::array<double, N> v{};
    for (std::size_t i = 0; i < N; ++i) v[i] = evaluate(rows[i], p);
    return v;
}

// Three coefficients of the zenith-dependent factor Fdazt = tzb2 sqrt(Taurf)
// + tzb1 Taurf + tzb0.
struct ZenithCoefficients {
    double tzb2, tzb1, tzb0;
};

// Powers of a = m_aer - 1 (floored at 0) that combine the regressions.
struct AirMassPowers {
    double a, a2, a05, a15;
};

double tzb2(bool high_sun, const Powers& t, const AirMassPowers& m) {
    const double a = m.a, a2 = m.a2, a05 = m.a05;
    if (high_sun && t.x <= 1.75) {
        const auto [p1, p2, p3, p4] = evaluateAll(multiple_scattering_tables::kTzb2HighSun, t);
        return (p1 * a + p2 * a2 + p3 * a05) / (p4 * a + 1);
    }
    if (high_sun) {
        const auto [q1, q2, q3, q4] = evaluateAll(multiple_scattering_tables::kTzb2HighSunTurbid, t);
        return (q1 * a05 + q2 * a2 + q3 * a) / (q4 * a2 + 1);
    }
    const auto [r1, r2, r3] = evaluateAll(
        t.x > 0.6 ? multiple_scattering_tables::kTzb2LowSunTurbid : multiple_scattering_tables::kTzb2LowSun, t);
    return r1 * a + r2 * a2 + r3 * a05;
}

double tzb1(bool high_sun, const Powers& t, const AirMassPowers& m) {
    const double a = m.a, a2 = m.a2, a05 = m.a05;
    if (high_sun && t.x > 0.6) {
        const auto [v1, v2, v3, v4] = evaluateAll(multiple_scattering_tables::kTzb1HighSunTurbid, powersOf(t.x - 0.6));
        return (v1 * a05 + v2 * a2 + v3 * a) / (v4 * a + 1);
    }
    if (high_sun) {
        // x = T - 0.03; its square root is only finite for T >= 0.03, and the
        // factor is only used when T > 0.03.
        const auto [w1, w2, w3, w4] = evaluateAll(multiple_scattering_tables::kTzb1HighSun, powersOf(t.x - 0.03));
        return (w1 * a + w2 * a2 + w3 * a05) / (w4 * a + 1);
    }
    const auto [x1, x2, x3] = evaluateAll(
        t.x > 0.1 ? multiple_scattering_tables::kTzb1LowSunTurbid : multiple_scattering_tables::kTzb1LowSun, t);
    return x1 * a05 + x2 * a2 + x3 * a;
}

double tzb0(bool high_sun, const Powers& t, const AirMassPowers& m) {
    const double a = m.a, a2 = m.a2, a05 = m.a05;
    if (high_sun && t.x > 0.6) {
        const auto [y1, y2, y3] = evaluateAll(multiple_scattering_tables::kTzb0HighSunTurbid, t);
        return 1 + y1 * a + y2 * a2 + y3 * m.a15;
    }
    if (high_sun) {
        const auto [z1, z2, z3, z4] = evaluateAll(multiple_scattering_tables::kTzb0HighSun, t);
        return (1 + z1 * a + z2 * a2 + z3 * a05) / (z4 * a + 1);
    }
    std::array<double, 3> k{};
    if (t.x > 0.6) {
        k = evaluateAll(multiple_scattering_tables::kTzb0LowSunTurbid, t);
    } else {
        const auto& rows = multiple_scattering_tables::kTzb0LowSun;
        k = {evaluate(rows[0], t), evaluate(rows[1], powersOf(t.x - 0.03)), evaluate(rows[2], t)};
    }
    return 1 + k[0] * a + k[1] * a2 + k[2] * a05;
}

// T = t5, a = m_aer - 1 (floored at 0), elevationDeg in degrees.
ZenithCoefficients zenithCoefficients(double elevationDeg, double t, double a) {
    const Powers tp = powersOf(t);
    const AirMassPowers m{a, a * a, std::sqrt(a), std::pow(a, 1.5)};
    const bool high_sun = elevationDeg >= 10;  // an elevation of exactly 10 deg takes the high-sun formulas
    return {tzb2(high_sun, tp, m), tzb1(high_sun, tp, m), tzb0(high_sun, tp, m)};
}

// FHT0, the ozone absorption factor of the diffuse path in x (ozone optical
// depth / ozone air mass M), SMARTS2 (Gueymard 1995):
//   x <= 2:  exp(-cx x - cy x^0.95)
//   x > 2:   exp(-cz - (x - 2) dx)
// with cy = (y1 M - y0) / (1 + y2 M), cx = x0 (1 - exp(-x1 M^x2)) - x3 cy,
// cz = z1 cy + 2 cx and dx = exp(d0 + d1 M - d2 / M^4).
struct Fht0Coefficients {
    double y0, y1, y2;
    double x0, x1, x2, x3;
    double z1;
    double d0, d1, d2;
};
constexpr Fht0Coefficients kFht0{11.012, 12.392, 0.23644, 3.2656, 0.46464, 1.25, 0.965936, 1.93187,
                                 0.31045, 0.001684, 0.28549};
constexpr double kFht0Exponent = 0.95;
constexpr double kFht0Break = 2;  // x

// Coefficients of the ozone factor FHT0 / FHT1 that depend on the ozone air
// mass M only; computed once per call.
struct OzoneCoefficients {
    double cx, cy, cz, dx;               // FHT0
    double a0, a1, b0, b1, f0, f1;        // FHT1 above x = 22.5 and 10
    double s15_slope, s15_offset;         // 15.5 < x <= 22.5
    double s16_slope, s16_offset;         // the same for M > 1.6
    double s10_slope, s10_offset;         // 10 < x <= 15.5
    double ra00, ra05, ra17, slope6, high1, high2;
    double ra0, ra1;                      // 1 < x <= 6
    double low_slope, low_offset;         // x <= 0.1
    double m;
};

OzoneCoefficients ozoneCoefficients(double m) {
    const Powers mp = powersOf(m);
    OzoneCoefficients c{};
    c.m = m;
    const Fht0Coefficients& k = kFht0;
    c.cy = (k.y1 * m - k.y0) / (1 + k.y2 * m);
    c.cx = k.x0 * (1 - std::exp(-k.x1 * std::pow(m, k.x2))) - k.x3 * c.cy;
    c.cz = k.z1 * c.cy + 2 * c.cx;
    c.dx = std::exp(k.d0 + k.d1 * m - k.d2 / mp.x4);
    std::tie(c.a0, c.a1, c.b0, c.b1, c.f0, c.f1, c.ra00, c.ra05, c.ra17, c.slope6, c.high1, c.high2) =
        std::tuple_cat(evaluateAll(multiple_scattering_tables::kOzone, mp));
    std::tie(c.s15_slope, c.s15_offset, c.s16_slope, c.s16_offset, c.s10_slope, c.s10_offset) =
        std::tuple_cat(evaluateAll(multiple_scattering_tables::kOzoneSegments, mp));
    const auto low = evaluateAll(multiple_scattering_tables::kOzoneLow, mp);
    c.ra0 = m <= 3.2 ? low[0] : low[2];
    c.ra1 = m <= 3.2 ? low[1] : low[3];
    c.low_slope = low[4];
    c.low_offset = low[5];
    return c;
}

// Ozone regression FHT1 (before its floors) at ozone optical depth x.
double ozoneRegression(const OzoneCoefficients& c, double x) {
    const double m = c.m;
    double r = 0.962 - 9.1 * x;
    if (x <= 0.01) {
        return r;
    }
    if (x > 22.5) {
        r = std::min(12.0, c.a1 * x + c.a0);
        if (m > 2) {
            r = std::min(12.0, c.b1 * x + c.b0);
        }
    } else if (x > 15.5) {
        r = std::min(7.0, c.s15_slope * x + c.s15_offset);
        if (m > 1.6) {
            r = std::min(6.0, c.s16_slope * x + c.s16_offset);
        }
    } else if (x > 10) {
        r = std::min(9.0, c.s10_slope * x + c.s10_offset);
        if (m > 1.9) {
            r = std::min(8.0, c.f1 * x + c.f0);
        }
    } else if (x > 6) {
        if (m <= 1.72) {
            r = std::min(10.0, c.ra00 + (x - 6) * c.slope6);
        }
    } else if (x > 1) {
        r = std::min(2.0, c.ra1 * x + c.ra0);
        double g = std::min(2.0, 2.505 * c.ra1 + c.ra0);
        if (m > 3.5) {
            g = c.high2;
        }
        const double k = m > 2.4 ? c.high1 : c.high2;
        if (x > 2.505) {
            r = std::min(7.5, g + k * (x - 2.505));
        }
    }
    if (x > 0.1 && x <= 2.505) {
        const double limit = m > 2 ? 1.6 : 1.0;
        r = std::min(limit, c.ra17 * x + c.ra05);
    }
    if (x <= 0.1) {
        r = std::min(1.0, c.low_slope * x + c.low_offset);
    }
    return r;
}

}  // namespace

void multipleScattering(const records::InstrumentSetup& setup, const records::RowInputs& inputs, double elevationDeg,
                        records::RowResults& results) {
    const auto n = static_cast<std::size_t>(setup.N);

    // Scalars, all once per call.
    const double t5 = results.Aerosols_optical_depth_simulated[index_550nm];
    const double t = t5;
    // (air mass - 1) is floored at 0: near the zenith the fitted aerosol air
    // mass dips a hair below 1, and its square root would not be finite.
    const double m_aer = calculateAirmass(Constituent::Aerosols, elevationDeg, setup.Product_type);
    const double a = std::max(0.0, m_aer - 1);
    const double am_o3 = calculateAirmass(Constituent::O3, elevationDeg, setup.Product_type);
    const double am_ray = calculateAirmass(Constituent::Rayleigh, elevationDeg, setup.Product_type);

    const bool aerosol_terms = t > 0.03;
    // The zenith-dependent coefficients divide by sqrt(T - 0.03) only in
    // branches that are used when T > 0.03.
    const ZenithCoefficients z = aerosol_terms ? zenithCoefficients(elevationDeg, t, a) : ZenithCoefficients{};

    const auto [trb2, trb1, trb0, tra2, tra1, tra0] = evaluateAll(multiple_scattering_tables::kFda00, powersOf(t));

    const OzoneCoefficients oz = ozoneCoefficients(am_o3);

    // Extraterrestrial irradiance on the horizontal; below 1 deg the Rayleigh
    // air mass replaces 1 / sin(elevation).
    const bool low_sun = elevationDeg < 1;
    const double sin_elv = std::sin(numeric::Deg2Rad(elevationDeg));

    const records::Vector& e0 = inputs.Am0[1];
    records::Vector fda00(n, 1.0), fdazt(n, 1.0), absorbed(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double tau_r = results.Rayleigh_optical_depth[i];
        const double x = results.Ozone_optical_depth[i] / am_o3;
        const double ssaro = tau_r / (x + tau_r);
        const double taurf = std::sqrt(ssaro) * (tau_r * tau_r);
        const double taurf05 = std::sqrt(taurf);

        if (aerosol_terms) {
            fda00[i] = (trb1 * taurf + trb0) / (trb2 * taurf05 + 1);
            if (i >= index_294nm) {
                fdazt[i] = z.tzb2 * taurf05 + z.tzb1 * taurf + z.tzb0;
            }
        }

        double fht0 = x <= kFht0Break ? std::exp(-oz.cx * x - oz.cy * std::pow(x, kFht0Exponent))
                                      : std::exp(-oz.cz - (x - kFht0Break) * oz.dx);
        double fht1 = 1;
        const double wavelength = results.Wavelength_array[i];
        if (wavelength <= max_uv_wavelength) {
            fda00[i] = 1;
            if (wavelength > 294 || aerosol_terms) {
                fda00[i] = (tra1 * taurf + tra0) / (tra2 * taurf + 1);
            }
            fht1 = ozoneRegression(oz, x);
        }
        fht1 = std::max(fht1, 0.002);
        if (x < 5) {
            fht1 = std::max(fht1, 0.5);
        }
        fht0 = fht0 / fht1;

        const double ht = low_sun ? e0[i] / am_ray : sin_elv * e0[i];
        absorbed[i] = ht * results.Water_vapour_transmission_diffuse[i] * results.Mixed_gases_transmission[i] *
                      results.Trace_gases_transmission[i] * fht0 * results.Aerosols_transmission_absorbed_diffuse[i];
    }

    results.Fda00 = std::move(fda00);
    results.Fdazt = std::move(fdazt);
    results.AM0_absorbed_irradiance = std::move(absorbed);
}

}  // namespace atmosphere
