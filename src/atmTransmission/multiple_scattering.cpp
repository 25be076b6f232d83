// Parametrisation of the diffuse irradiance of a cloudless atmosphere after
// Gueymard's SMARTS model: the coefficients below are the published
// regressions in the aerosol optical depth at 550 nm (T), the aerosol air mass
// and the ozone air mass (M).
#include "atmTransmission/multiple_scattering.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "atmTransmission/airmass.h"
#include "numgo/math.h"

namespace atmTransmission {
namespace {

constexpr std::size_t index_550nm = 270;
constexpr std::size_t index_294nm = 14;  // Fdazt applies from 294 nm on
constexpr double max_uv_wavelength = 400;  // nm; the ozone and tra regressions stop here

// Three coefficients of the zenith-dependent factor Fdazt = tzb2 sqrt(Taurf)
// + tzb1 Taurf + tzb0.
struct ZenithCoefficients {
    double tzb2, tzb1, tzb0;
};

// T = t5, S = t5^0.5, a = m_aer - 1 (floored at 0), elv in degrees.
ZenithCoefficients zenithCoefficients(double elv, double t, double a) {
    const double s = std::sqrt(t);
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double t4 = t3 * t;
    const double a2 = a * a;
    const double a05 = std::sqrt(a);
    const double a15 = std::pow(a, 1.5);
    const bool high_sun = elv >= 10;  // an elevation of exactly 10 deg takes the high-sun formulas

    ZenithCoefficients c{};
    if (high_sun && t <= 1.75) {
        const double p1 = (-1.7064 - 3.3834 * t - 0.47597 * t4 + 2.6748 * s) / (1 + 0.92521 * t2);
        const double p2 = (0.16239 + 0.5601 * t + 0.13857 * t4 - 0.39887 * s) / (1 + 1.1706 * t2);
        const double p3 = (-0.14892 - 0.084698 * t + 0.020901 * t4 + 0.19723 * s) / (1 + 0.074613 * t2);
        const double p4 = (0.11187 + 0.36411 * t + 0.19632 * t4 - 0.168 * s) / (1 + 0.42997 * t2);
        c.tzb2 = (p1 * a + p2 * a2 + p3 * a05) / (p4 * a + 1);
    } else if (high_sun) {
        const double q1 = 0.4919 - 1.0133 * t + 0.35268 * t2 - 0.044266 * t3;
        const double q2 = 0.10793 - 0.054098 * t + 0.072644 * t2 - 0.015276 * t3;
        const double q3 = -1.4472 + 0.67069 * t - 0.18447 * t2 + 0.031889 * t3;
        const double q4 = 0.073577 - 0.036235 * t + 0.066935 * t2 - 0.014448 * t3;
        c.tzb2 = (q1 * a05 + q2 * a2 + q3 * a) / (q4 * a2 + 1);
    } else {
        double r1, r2, r3;
        if (t > 0.6) {
            r1 = (4.8107 + 9.1856 * t - 2.4024 * t2 + 0.29673 * t3 - 10.278 * s) / (1 + 0.16684 * t2);
            r2 = (-0.18328 - 0.39604 * t + 0.098351 * t2 - 0.011915 * t3 + 0.43926 * s) / (1 + 0.17865 * t2);
            r3 = (-9.9946 - 14.963 * t + 4.0066 * t2 - 0.50372 * t3 + 18.124 * s) / (1 + 0.13084 * t2);
        } else {
            r1 = (-0.09282 + 3.6079 * t + 72.469 * t2 - 42.168 * t3 - 0.81503 * s) / (1 + 34.684 * t - 11.93 * s);
            r2 = (-0.051779 + 0.36296 * t - 2.8752 * t2) / (1 + 52.058 * t2);
            r3 = (-0.94044 - 51.232 * t - 120.6 * t2 + 88.994 * t3 + 15.858 * s) / (1 + 35.032 * t - 11.999 * s);
        }
        c.tzb2 = r1 * a + r2 * a2 + r3 * a05;
    }

    if (high_sun && t > 0.6) {
        const double u = t - 0.6;
        const double u2 = u * u;
        const double v1 = (-0.042678 + 0.34131 * u - 0.28495 * u2) / (1 + 0.14978 * u2);
        const double v2 = (-0.059924 + 0.084758 * u - 0.025479 * u2) / (1 - 0.60223 * u + 0.12697 * u2);
        const double v3 = (0.79647 - 0.34098 * u + 0.23205 * u2) / (1 - 0.6048 * u + 0.16386 * u2);
        const double v4 = (-0.013436 + 0.23576 * u + 0.016945 * u2) / (1 - 0.61716 * u + 0.13362 * u2);
        c.tzb1 = (v1 * a05 + v2 * a2 + v3 * a) / (v4 * a + 1);
    } else if (high_sun) {
        // E = T - 0.03; its square root is only finite for T >= 0.03, and the
        // factor is only used when T > 0.03.
        const double e = t - 0.03;
        const double e2 = e * e;
        const double e05 = std::sqrt(e);
        const double w1 = (2.4 + 24.478 * e - 3.8623 * e2 - 10.047 * e05) / (1 + 14.505 * e);
        const double w2 = (-0.068 + 0.68664 * e - 0.40106 * e2 - 0.26178 * e05) / (1 - 1.6208 * e);
        const double w3 = (-1.2 - 15.514 * e + 10.004 * e2 + 8.1483 * e05) / (1 + 19.234 * e);
        const double w4 = (0.5 - 0.12601 * e + 7.0083 * e2 - 3.805 * e05) / (1 + 34.177 * e);
        c.tzb1 = (w1 * a + w2 * a2 + w3 * a05) / (w4 * a + 1);
    } else {
        double x1, x2, x3;
        if (t > 0.1) {
            x1 = 3.3705 + 0.91411 * t - 1.1374 * t2 + 0.27451 * t3 - 0.020812 * t4;
            x2 = (-0.014423 + 5.2179 * t + 0.10566 * t2 - 0.52195 * t3 + 0.08956 * t4) / (1 + 51.341 * t);
            x3 = (-1.28 - 10.727 * t - 0.84523 * t2 + 1.6956 * t3 - 0.26123 * t4) / (1 + 6.48 * t);
        } else {
            x1 = (8.0948 + 25.437 * t - 31.606 * s) / (1 - 8.1072 * t);
            x2 = (0.2838 + 3.3062 * t - 1.3909 * s) / (1 + 11.041 * t);
            x3 = (-3.6546 - 15.903 * t + 15.443 * s) / (1 - 7.4089 * t);
        }
        c.tzb1 = x1 * a05 + x2 * a2 + x3 * a;
    }

    if (high_sun && t > 0.6) {
        const double y1 =
            (1.0303 - 0.29853 * t + 3.0145 * t2 - 5.1787 * t3 + 0.75487 * t4) / (1 + 48.21 * t - 11.627 * s);
        const double y2 = (0.0087736 - 0.023675 * t + 0.038433 * t2 - 0.02068 * t3 + 0.0025949 * t4) /
                          (1 + 0.75681 * t - 1.102 * s);
        const double y3 =
            (-1.6395 + 4.6978 * t - 9.2494 * t2 + 5.9966 * t3 - 0.78497 * t4) / (1 + 37.007 * t - 3.1734 * s);
        c.tzb0 = 1 + y1 * a + y2 * a2 + y3 * a15;
    } else if (high_sun) {
        const double z1 =
            (0.068343 - 1.4788 * t + 23.173 * t2 - 50.108 * t3 + 42.158 * t4) / (1 + 14.968 * t - 7.0445 * s);
        const double z2 =
            (0.010684 - 0.10861 * t - 4.3737 * t2 + 9.6237 * t3 - 8.1427 * t4) / (1 + 70.477 * t - 19.077 * s);
        const double z3 =
            (0.0055635 + 0.15348 * t - 2.3326 * t2 + 6.547 * t3 - 5.2644 * t4) / (1 + 26.745 * t - 9.9257 * s);
        const double z4 =
            (0.030341 - 1.0782 * t + 23.098 * t2 - 49.809 * t3 + 44.96 * t4) / (1 + 18.655 * t - 7.7781 * s);
        c.tzb0 = (1 + z1 * a + z2 * a2 + z3 * a05) / (z4 * a + 1);
    } else {
        double k1, k2, k3;
        if (t > 0.6) {
            k1 = (-0.21837 + 0.42655 * t - 0.25804 * t2 + 0.053587 * t3 - 0.0034933 * t4) / (1 - 1.0045 * t);
            k2 = (0.007183 - 0.011421 * t + 0.0048386 * t2 - 0.00060429 * t3 - 0.000011538 * t4) / (1 - 1.0044 * t);
            k3 = (0.41391 - 0.94615 * t + 0.66482 * t2 - 0.14276 * t3 + 0.010187 * t4) / (1 - 1.0012 * t);
        } else {
            const double e = t - 0.03;
            const double e2 = e * e;
            const double e3 = e2 * e;
            const double e4 = e3 * e;
            k1 = (-0.076486 - 2.9836 * t - 3.6388 * t2 + 5.2983 * t3 + 1.0036 * s) / (1 + 31.865 * t - 11.358 * s);
            k2 = (0.0075 + 0.060214 * e + 0.20831 * e2 - 0.40488 * e3 + 0.20894 * e4) /
                 (1 + 15.819 * e + 2.2681 * std::sqrt(e));
            k3 = (0.072803 + 7.6593 * t + 3.2585 * t2 - 11.177 * t3 - 1.9115 * s) / (1 + 37.274 * t - 12.44 * s);
        }
        c.tzb0 = 1 + k1 * a + k2 * a2 + k3 * a05;
    }
    return c;
}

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
    const double m2 = m * m;
    const double m3 = m2 * m;
    const double m4 = m3 * m;
    OzoneCoefficients c{};
    c.m = m;
    c.cy = (12.392 * m - 11.012) / (1 + 0.23644 * m);
    c.cx = 3.2656 * (1 - std::exp(-0.46464 * std::pow(m, 1.25))) - 0.965936 * c.cy;
    c.cz = 1.93187 * c.cy + 2 * c.cx;
    c.dx = std::exp(0.31045 + 0.001684 * m - 0.28549 / m4);
    c.a0 = (-0.47724 + 2.4591 * m - 1.5553 * m2 + 0.36215 * m3) / (1 - 1.5041 * m + 0.58992 * m2);
    c.a1 = (0.018787 - 0.010397 * m - 0.017601 * m2 + 0.0052716 * m3) / (1 - 1.4903 * m + 0.56957 * m2);
    c.b0 = (15.376 - 4.3125 * m + 0.83276 * m2 - 0.040636 * m3) / (1 - 4.6253 * m + 2.8311 * m2);
    c.b1 = (-0.13145 + 0.035853 * m - 0.0076174 * m2 + 0.00038038 * m3) / (1 - 1.9406 * m + 0.93498 * m2);
    c.f0 = (2.2348 - 0.44161 * m + 0.3772 * m2 - 0.020273 * m3) / (1 - 0.97556 * m + 0.28047 * m2);
    c.f1 = (-0.012594 - 0.012008 * m - 0.015456 * m2 + 0.00085387 * m3) / (1 - 0.96938 * m + 0.26425 * m2);
    c.ra00 = (1.8973 - 2.8609 * m + 1.4498 * m2 - 0.18485 * m3) / (1 - 0.95212 * m + 0.24444 * m2);
    c.ra05 = (18.214 + 65.305 * m - 8.6308 * m2 + 1.1603 * m3) / (1 + 69.727 * m - 0.34374 * m2);
    c.ra17 = (-0.12865 - 0.18023 * m + 0.084979 * m2 - 0.0068614 * m3) / (1 - 0.18029 * m + 0.020348 * m2);
    c.slope6 = (0.092338 + 1.1519 * m - 2.3328 * m2 + 1.1325 * m3) / (1 - 1.4379 * m + 0.7014 * m2);
    c.high1 = (1.4282 - 0.61201 * m + 0.10302 * m2 - 0.0055147 * m3) / (1 - 0.6277 * m + 0.12961 * m2);
    c.high2 = (1.7389 - 3.3761 * m + 2.1498 * m2 - 0.40236 * m3) / (1 - 0.71275 * m + 0.16324 * m2);

    c.s15_slope = (3.3372 - 2.4508 * m) / (1 - 0.035041 * m);
    c.s15_offset = (-62.912 + 49.558 * m) / (1 - 0.027447 * m);
    c.s16_slope = (-0.23641 + 0.020167 * m - 0.004264 * m2) / (1 - 1.3537 * m + 0.59902 * m2);
    c.s16_offset = (30.875 - 4.5802 * m + 0.50428 * m2) / (1 - 2.5567 * m + 1.8116 * m2);
    c.s10_slope = (-0.066605 + 0.21397 * m - 0.10567 * m2) / (1 - 1.2116 * m + 0.37579 * m2);
    c.s10_offset = (2.5689 - 4.824 * m + 2.07 * m2) / (1 - 1.1905 * m + 0.3643 * m2);
    if (m <= 3.2) {
        c.ra0 = (1.4738 - 0.90914 * m + 0.14322 * m2) / (1 - 0.30469 * m + 0.027331 * m2);
        c.ra1 = (-0.20733 + 0.19451 * m - 0.029374 * m2) / (1 - 0.51985 * m + 0.081935 * m2);
    } else {
        c.ra0 = (-8.1831 + 3.2169 * m - 0.18812 * m2) / (1 + 0.32473 * m);
        c.ra1 = (2.1533 - 0.57263 * m + 0.03416 * m2) / (1 + 0.0027812 * m);
    }
    c.low_slope = (1.9286 - 2.0616 * m + 0.24389 * m2) / (1 + 0.2096 * m + 0.030102 * m2);
    c.low_offset = (1.0122 - 0.18077 * m + 0.43678 * m2) / (1 - 0.15562 * m + 0.47075 * m2);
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

void multipleScattering(variables::Vmet& vmet, double elv) {
    const auto n = static_cast<std::size_t>(vmet.N);

    // Scalars, all once per call.
    const double t5 = vmet.Aerosols_optical_depth_simulated[index_550nm];
    const double t = t5;
    const double t2 = t * t;
    // (air mass - 1) is floored at 0: near the zenith the fitted aerosol air
    // mass dips a hair below 1, and its square root would not be finite.
    const double m_aer = calculateAirmass(Constituent::Aerosols, elv, vmet.Product_type);
    const double a = std::max(0.0, m_aer - 1);
    const double am_o3 = calculateAirmass(Constituent::O3, elv, vmet.Product_type);
    const double am_ray = calculateAirmass(Constituent::Rayleigh, elv, vmet.Product_type);

    const bool aerosol_terms = t > 0.03;
    // The zenith-dependent coefficients divide by sqrt(T - 0.03) only in
    // branches that are used when T > 0.03.
    const ZenithCoefficients z = aerosol_terms ? zenithCoefficients(elv, t, a) : ZenithCoefficients{};

    const double trb2 = (0.017854 + 6.9189 * t + 3.1496 * t2) / (1 + 7.1728 * t - 0.75729 * t2);
    const double trb1 = (-2.927 - 3.5797 * t + 19.036 * t2) / (1 + 28.266 * t + 1.4545 * t2);
    const double trb0 = (0.98 + 4.2022 * t - 0.36341 * t2) / (1 + 4.1566 * t - 0.24198 * t2);
    const double tra2 = (1.7845 + 8.5655 * t - 2.8046 * t2) / (1 + 1.9911 * t + 1.0593 * t2);
    const double tra1 = (-0.25538 + 5.4972 * t - 2.484 * t2) / (1 + 3.0475 * t + 3.1615 * t2);
    const double tra0 = (0.79996 + 5.2399 * t - 0.45849 * t2) / (1 + 5.6621 * t + 0.67258 * t2);

    const OzoneCoefficients oz = ozoneCoefficients(am_o3);

    // Extraterrestrial irradiance on the horizontal; below 1 deg the Rayleigh
    // air mass replaces 1 / sin(elevation).
    const bool low_sun = elv < 1;
    const double sin_elv = std::sin(numgo::Deg2Rad(elv));

    const variables::Vector& e0 = vmet.Am0[1];
    variables::Vector fda00(n, 1.0), fdazt(n, 1.0), absorbed(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double tau_r = vmet.Rayleigh_optical_depth[i];
        const double x = vmet.Ozone_optical_depth[i] / am_o3;
        const double ssaro = tau_r / (x + tau_r);
        const double taurf = std::sqrt(ssaro) * (tau_r * tau_r);
        const double taurf05 = std::sqrt(taurf);

        if (aerosol_terms) {
            fda00[i] = (trb1 * taurf + trb0) / (trb2 * taurf05 + 1);
            if (i >= index_294nm) {
                fdazt[i] = z.tzb2 * taurf05 + z.tzb1 * taurf + z.tzb0;
            }
        }

        double fht0 = x <= 2 ? std::exp(-oz.cx * x - oz.cy * std::pow(x, 0.95))
                             : std::exp(-oz.cz - (x - 2) * oz.dx);
        double fht1 = 1;
        const double wavelength = vmet.Wavelength_array[i];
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
        absorbed[i] = ht * vmet.Water_vapour_transmission_diffuse[i] * vmet.Mixed_gases_transmission[i] *
                      vmet.Trace_gases_transmission[i] * fht0 * vmet.Aerosols_transmission_absorbed_diffuse[i];
    }

    vmet.Fda00 = std::move(fda00);
    vmet.Fdazt = std::move(fdazt);
    vmet.AM0_absorbed_irradiance = std::move(absorbed);
}

}  // namespace atmTransmission
