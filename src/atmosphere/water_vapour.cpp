#include "atmosphere/water_vapour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "atmosphere/airmass.h"
#include "atmosphere/channel_band.h"
#include "atmosphere/golden_section.h"
#include "atmosphere/min_max.h"

namespace atmosphere {

namespace {

// The constants of the SMARTS 2.9.5 water-vapour band model (C. A. Gueymard,
// Solar Energy 71 (2001) 325-346, and the SMARTS 2.9.5 code); the per-
// wavelength coefficients c1 ... c16 are the rows of Abs_h2o.

constexpr std::int64_t table_start = 440;  // nm of table element 0

// Reference water column w0 (cm) of each band type c2; any other type has
// kReferenceWaterOther.
struct ReferenceWater {
    double band_type;
    double w0;  // cm
};
constexpr ReferenceWater kReferenceWater[] = {
    {2, 2.92232},
    {3, 1.41642},
    {4, 0.41612},
    {5, 0.05663},
};
constexpr double kReferenceWaterOther = 4.11467;  // cm

// Limits of the water-amount, air-mass and combined scaling factors, and of
// the diffuse air-mass factor (dimensionless).
constexpr double kFactorMin = 0.05, kFactorMax = 7;
constexpr double kDiffuseFactorMin = 0.1, kDiffuseFactorMax = 6;

// The combined correction is skipped when a factor is within eps of 1, or,
// for air-mass form 0, within (0.968, 1.0441).
constexpr double eps = 1e-6;
constexpr double kForm0BypassLow = 0.968, kForm0BypassHigh = 1.0441;

// Pressure factor, in the pressure deficit pd = 1 - p / 101.325 kPa and the
// ratio pr = p / 101.325 kPa: none below |pd| = 1e-5; pd is limited to 0.35
// (pd1) and pr to at least 0.65 in the band-type formulas.
constexpr double kPressureDeficitNegligible = 1e-5;
constexpr double kPressureDeficitMax = 0.35;
constexpr double kPressureRatioMin = 0.65;
constexpr double kBand2PressureSlope = 0.08721;  // 1 + 0.08721 pd1
// Band types 4 and 5: (1 - c15 pd1 - c16 pd1^2) (1 - (m w) exp(e(pr))) with
//   band 4: e = b1 pr - b0 - b2 pr^2;   band 5: e = b0 - b1 pr + b2 pr^2
struct PressureExponent {
    double b0, b1, b2;
};
constexpr PressureExponent kBand4Exponent{0.63486, 6.9149, 13.853};
constexpr PressureExponent kBand5Exponent{8.9243, 18.197, 2.4141};
// Other band types: 1 + 0.1623 pd, limited to [0.3, 1.7].
constexpr double kOtherPressureSlope = 0.1623;
constexpr double kOtherPressureMin = 0.3, kOtherPressureMax = 1.7;

// Optical depth = (m w)^0.9426 x factors x c1, limited to [1e-7, 20].
constexpr double kPathExponent = 0.9426;
constexpr double depth_min = 1e-7;
constexpr double depth_max = 20;

// The column search (golden section, cm).
constexpr double column_max = 6;                 // cm
constexpr double column_max_low_sun = 3.5;       // cm, direct instrument with the sun below ...
constexpr double low_sun_elevation = 12;         // ... this elevation, degrees
constexpr double column_search_low = -3;         // cm
constexpr std::int64_t search_steps = 200;

double referenceWater(double band_type) {
    for (const ReferenceWater& r : kReferenceWater) {
        if (band_type == r.band_type) return r.w0;
    }
    return kReferenceWaterOther;
}

double clamp(double x, double lo, double hi) { return minOf(maxOf(x, lo), hi); }

// Terms that depend only on the air mass and the station pressure.
struct WaterVapourTerms {
    double am = 0;
    // (air mass - 1) and its powers. Near the zenith the fitted air mass dips
    // a hair below 1; the fractional powers need a non-negative base, so the
    // difference is taken as max(0, am - 1). Air masses of 1 or more are unaffected.
    double xamw1 = 0, xamw1_01 = 0, xamw1_2 = 0, xamw1_05 = 0, xamw1_025 = 0;
    // The same powers for the diffuse air mass 1.732.
    double d1 = 0, d1_01 = 0, d1_2 = 0, d1_05 = 0, d1_025 = 0;
    double pd = 0, pd1 = 0, pr = 0;
};

WaterVapourTerms termsFor(double am, double pressure_kpa) {
    WaterVapourTerms w;
    w.am = am;
    w.xamw1 = maxOf(0, am - 1);
    w.xamw1_01 = std::pow(w.xamw1, 0.1);
    w.xamw1_2 = std::pow(w.xamw1, 2);
    w.xamw1_05 = std::pow(w.xamw1, 0.5);
    w.xamw1_025 = std::pow(w.xamw1, 0.25);
    w.d1 = Diffuse_airmass - 1;
    w.d1_01 = std::pow(w.d1, 0.1);
    w.d1_2 = std::pow(w.d1, 2);
    w.d1_05 = std::pow(w.d1, 0.5);
    w.d1_025 = std::pow(w.d1, 0.25);
    const double pr1 = pressure_kpa / records::kStandardPressureKpa;
    w.pd = 1 - pr1;
    w.pd1 = minOf(kPressureDeficitMax, w.pd);
    w.pr = maxOf(kPressureRatioMin, pr1);
    return w;
}

// Air-mass scaling by form c7; x and its powers for the air mass in use.
double airMassFactor(double c7, double c8, double c9, double c10, double m, double x, double x01, double x2,
                     double x05, double x025) {
    if (c7 == 0) return std::pow(m, c10) * c9;
    const double numerator = (c8 * x + 1) + c9 * x2;
    if (c7 == 1) return numerator / (c10 * x + 1);
    if (c7 == 2) return numerator / (c10 * x2 + 1);
    if (c7 == 3) return numerator / (c10 * x05 + 1);
    if (c7 == 5) return (c8 * x025 + 1) / (c10 * x01 + 1);
    return 1;
}

struct Depths {
    double direct = 0, diffuse = 0;
};

// Terms of one column ab (already at least err_margin_op), the same at every
// wavelength: the path amounts to the power 0.9426 along the direct and the
// diffuse air mass.
struct ColumnTerms {
    double ab = 0;
    double direct_path = 0;   // (am * ab)^0.9426
    double diffuse_path = 0;  // (1.732 * ab)^0.9426
};

template <bool with_diffuse>
ColumnTerms columnTermsFor(double ab, const WaterVapourTerms& w) {
    ColumnTerms t;
    t.ab = ab;
    t.direct_path = std::pow(w.am * ab, kPathExponent);
    if constexpr (with_diffuse) t.diffuse_path = std::pow(Diffuse_airmass * ab, kPathExponent);
    return t;
}

// Pressure factor of band type c2 at table element k for column ab (cm).
double pressureFactor(const numeric::Table& abs_h2o, std::size_t k, double c2, double ab, const WaterVapourTerms& w) {
    const auto c = [&](std::size_t j) { return abs_h2o[j][k]; };
    const PressureExponent& b4 = kBand4Exponent;
    const PressureExponent& b5 = kBand5Exponent;
    if (std::abs(w.pd) < kPressureDeficitNegligible) return 1;
    if (c2 == 2) return kBand2PressureSlope * w.pd1 + 1;
    if (c2 == 3) return (1 - c(15) * w.pd1) - w.pr * w.pr * w.pd1 * w.pd1;
    if (c2 == 4) {
        return (1 - c(15) * w.pd1 - c(16) * w.pd1 * w.pd1) *
               (1 - (w.am * ab) * std::exp(b4.b1 * w.pr - b4.b0 - b4.b2 * w.pr * w.pr));
    }
    if (c2 == 5) {
        return (1 - c(15) * w.pd1 - c(16) * w.pd1 * w.pd1) *
               (1 - (w.am * ab) * std::exp(b5.b0 - b5.b1 * w.pr + b5.b2 * w.pr * w.pr));
    }
    return clamp(kOtherPressureSlope * w.pd + 1, kOtherPressureMin, kOtherPressureMax);
}

// Optical depths at table element k for the column of t.
template <bool with_diffuse>
Depths depthsAt(const numeric::Table& abs_h2o, std::size_t k, const ColumnTerms& t, const WaterVapourTerms& w) {
    const double ab = t.ab;
    const auto c = [&](std::size_t j) { return abs_h2o[j][k]; };
    const double c1 = c(1);
    if (c1 <= 0) return {};
    const double c2 = c(2), c3 = c(3), c4 = c(4), c5 = c(5), c6 = c(6);
    const double c7 = c(7), c8 = c(8), c9 = c(9), c10 = c(10);
    const double w0 = referenceWater(c2);

    // Water-amount factor.
    const double wd = ab - w0;
    double bw = (c4 * wd + 1) + (c5 * wd) * wd;
    if (c3 == 1) {
        bw = bw / (c6 * wd + 1);
    } else if (c3 == 2) {
        bw = bw / (wd * (c6 * wd) + 1);
    } else if (c3 == 6) {
        bw = c5 * wd + c4;
    }
    const double bwc = clamp(bw, kFactorMin, kFactorMax);

    // Air-mass factor.
    const double a = airMassFactor(c7, c8, c9, c10, w.am, w.xamw1, w.xamw1_01, w.xamw1_2, w.xamw1_05, w.xamw1_025);
    const double bmw = clamp(a, kFactorMin, kFactorMax);
    const bool bypass = std::abs(bwc - 1) < eps || (c7 != 0 && std::abs(bmw - 1) < eps) ||
                        (c7 == 0 && kForm0BypassLow < bmw && bmw < kForm0BypassHigh);

    // Combined correction.
    double f;
    if (c7 == -1 || bypass) {
        f = bmw * bwc;
    } else {
        const double c11 = c(11), c12 = c(12), c13 = c(13), c14 = c(14);
        const double y = (ab / w0) * w.am;
        const double yamw1 = y - 1;
        const double yamw12 = yamw1 * yamw1;
        double g;
        if (c11 == 0) {
            g = std::pow(y, c14) * c13;
        } else if (c11 == 1) {
            g = ((c12 * yamw1 + 1) + c13 * yamw12) / (yamw1 * c14 + 1);
        } else if (c11 == 2) {
            g = ((yamw1 * c12 + 1) + c13 * yamw12) / (yamw12 * c14 + 1);
        } else {
            g = bmw * bwc;
        }
        f = clamp(g, kFactorMin, kFactorMax);
    }

    const double p = pressureFactor(abs_h2o, k, c2, ab, w);

    Depths d;
    d.direct = maxOf(depth_min, minOf(depth_max, t.direct_path * ((f * p) * c1)));
    if constexpr (with_diffuse) {
        const double da = airMassFactor(c7, c8, c9, c10, Diffuse_airmass, w.d1, w.d1_01, w.d1_2, w.d1_05, w.d1_025);
        const double dd =
            clamp(clamp(da, kDiffuseFactorMin, kDiffuseFactorMax) * bwc, kDiffuseFactorMin, kDiffuseFactorMax);
        d.diffuse = maxOf(depth_min, minOf(depth_max, t.diffuse_path * ((p * dd) * c1)));
    }
    return d;
}

// Visits the first n wavelengths s + i of the working array with the table
// element of each (or -1 below 440 nm), advancing the element as the model does.
template <class Visit>
void forEachWavelength(const numeric::Vector& wavelengthNm, std::size_t n, std::size_t table_length, Visit&& visit) {
    const double first = wavelengthNm.empty() ? 0.0 : wavelengthNm[0];
    const auto s = static_cast<std::int64_t>(first);
    auto ih2o = static_cast<std::int64_t>(std::max(first - static_cast<double>(table_start), 0.0));
    for (std::size_t i = 0; i < n; ++i) {
        if (s + static_cast<std::int64_t>(i) < table_start || ih2o < 0 ||
            static_cast<std::size_t>(ih2o) >= table_length) {
            visit(i, -1);
            continue;
        }
        visit(i, ih2o);
        ++ih2o;
    }
}

std::size_t tableLength(const numeric::Table& abs_h2o) {
    if (abs_h2o.size() < 17) return 0;
    std::size_t n = abs_h2o[1].size();
    for (std::size_t j = 2; j < 17; ++j) n = std::min(n, abs_h2o[j].size());
    return n;
}

}  // namespace

void WaterVapourAbsorption(const numeric::Table& abs_h2o, double elevationDeg, double ab_h2o, bool band,
                           const records::InstrumentSetup& setup, const records::RowInputs& inputs,
                           records::RowResults& results) {
    const double am = calculateAirmass(Constituent::H2O, elevationDeg, setup.Product_type);
    const auto N = static_cast<std::size_t>(std::max<std::int64_t>(setup.N, 0));
    const std::size_t n =
        std::min(N, static_cast<std::size_t>(std::max<std::int64_t>(band ? setup.N_band : setup.N, 0)));
    const double ab = maxOf(err_margin_op, ab_h2o);
    const WaterVapourTerms w = termsFor(am, inputs.AmbientPressure_kpa);
    const std::size_t length = tableLength(abs_h2o);

    const ColumnTerms column = columnTermsFor<true>(ab, w);

    results.Water_vapour_transmission.assign(N, 0.0);
    results.Water_vapour_transmission_diffuse.assign(N, 0.0);
    forEachWavelength(results.Wavelength_array, n, length, [&](std::size_t i, std::int64_t k) {
        const Depths d = k < 0 ? Depths{} : depthsAt<true>(abs_h2o, static_cast<std::size_t>(k), column, w);
        results.Water_vapour_transmission[i] = std::exp(-d.direct);
        results.Water_vapour_transmission_diffuse[i] = std::exp(-d.diffuse);
    });
}

void ExtractWaterVapourAbsorption(const records::InstrumentSetup& setup, const records::RowInputs& inputs,
                                  const records::AtmosphericData& atmData, double elevationDeg,
                                  records::RowResults& results) {
    auto restoreGrid = [&] {
        const std::size_t n = std::min(setup.Default_wavelength_array.size(), results.Wavelength_array.size());
        std::copy_n(setup.Default_wavelength_array.begin(), n, results.Wavelength_array.begin());
    };
    restoreGrid();

    const std::int64_t h = setup.N_half_band;
    const auto n = static_cast<std::size_t>(std::max<std::int64_t>(2 * h + 1, 0));
    const auto wv = static_cast<std::size_t>(setup.Water_vapour_channel_index);
    const std::int64_t first = records::GridIndex(setup.Water_vapour_channel - h);
    std::array<double, max_band_points> weight{};
    if (n > max_band_points || wv >= setup.Channel_wavelength.size() || wv >= inputs.Channel_current.size() ||
        setup.Channel_wavelength[wv].size() < n ||
        !ChannelBandWeights(setup, inputs, wv, setup.Photodiode_area, first, n,
                            {&results.Rayleigh_transmission, &results.Mixed_gases_transmission,
                             &results.Trace_gases_transmission, &results.Aerosols_transmission, &results.Ozone_transmission},
                            weight.data())) {
        records::NoteStepFault(results, "water-vapour retrieval: no band data for the " +
                                           std::to_string(setup.Water_vapour_channel) + " nm channel");
        return;
    }
    const double current = inputs.Channel_current[wv];
    const bool low_direct_sun = elevationDeg < low_sun_elevation && setup.Product_type == records::InstrumentKind::Direct;
    const double high = low_direct_sun ? column_max_low_sun : column_max;

    // Band mode: the working wavelengths start at the channel band.
    std::copy_n(setup.Channel_wavelength[wv].begin(), std::min(n, results.Wavelength_array.size()),
                results.Wavelength_array.begin());

    if (current > setup.Current_threshold) {
        const double am = calculateAirmass(Constituent::H2O, elevationDeg, setup.Product_type);
        const WaterVapourTerms w = termsFor(am, inputs.AmbientPressure_kpa);
        const std::size_t length = tableLength(atmData.Abs_h2o);
        const std::size_t n_band =
            std::min(n, static_cast<std::size_t>(std::max<std::int64_t>(std::min(setup.N_band, setup.N), 0)));
        const auto objective = [&](double column) {
            const ColumnTerms terms = columnTermsFor<false>(maxOf(err_margin_op, column), w);
            double s = 0;
            forEachWavelength(results.Wavelength_array, n_band, length, [&](std::size_t t, std::int64_t k) {
                const double tau =
                    k < 0 ? 0.0 : depthsAt<false>(atmData.Abs_h2o, static_cast<std::size_t>(k), terms, w).direct;
                s = s + weight[t] * std::exp(-tau);
            });
            return std::abs(current / s - 1) * 100;
        };
        const GoldenResult r = goldenSectionSearch(column_search_low, high, setup.Golden_ratio, search_steps,
                                                   GoldenTie::MoveLow, objective);
        if (r.converged) results.Ab_h2o = 0.5 * (r.low + r.high);
        // Leave the band-mode transmittance of the last trial column, as a
        // search that evaluates the full model at every step would.
        WaterVapourAbsorption(atmData.Abs_h2o, elevationDeg, r.x1, true, setup, inputs, results);
    }
    results.Ab_h2o = minOf(maxOf(results.Ab_h2o, 0), column_max);
    restoreGrid();
}

}  // namespace atmosphere
