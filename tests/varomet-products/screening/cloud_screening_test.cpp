// Cloud screening on small synthetic days: one row a minute, AOD following
// the Angstrom law, cloud as a wavelength-independent optical depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "screening/angstrom_exponent.h"
#include "screening/cloud_screening.h"

namespace {

using namespace screening;

// A row at minute t of the day: Angstrom-law aerosol (tau500, alpha) plus a
// flat cloud optical depth, at air mass m.
ScreeningRow row(int minute, double tau500, double alpha, double cloud = 0, double m = 1.2) {
    ScreeningRow r;
    r.utcSeconds = 1623772800.0 + minute * 60.0;
    r.airMass = m;
    for (std::size_t w = 0; w < kAodWavelengths.size(); ++w)
        r.aod[w] = tau500 * std::pow(kAodWavelengths[w] / 500, -alpha) + cloud;
    std::vector<float> spectrum;
    for (int nm = 280; nm <= 4000; ++nm)
        spectrum.push_back(static_cast<float>(tau500 * std::pow(nm / 500.0, -alpha) + cloud));
    r.angstrom = AngstromExponent(spectrum, 280);
    r.hasSpectrum = true;
    return r;
}

// A small deterministic jitter of the size the simulated retrievals show.
double jitter(int i) { return 0.0008 * std::sin(i * 2.3); }

std::vector<ScreeningRow> clearDay(int minutes, double tauStart, double tauEnd, double alphaStart = 1.35,
                                   double alphaEnd = 1.35) {
    std::vector<ScreeningRow> rows;
    for (int i = 0; i < minutes; ++i) {
        const double f = static_cast<double>(i) / minutes;
        rows.push_back(
            row(i, tauStart + f * (tauEnd - tauStart) + jitter(i), alphaStart + f * (alphaEnd - alphaStart)));
    }
    return rows;
}

std::size_t countWith(const std::vector<std::uint32_t>& flags, std::uint32_t bit, int from = 0, int to = 1 << 30) {
    std::size_t n = 0;
    for (int i = from; i < static_cast<int>(flags.size()) && i < to; ++i) n += (flags[i] & bit) != 0;
    return n;
}

TEST(CloudScreening, ClearDaysKeepEveryRowEvenWhenTheAerosolChangesStrongly) {
    struct Case {
        const char* what;
        double tau0, tau1, alpha0, alpha1;
    };
    const Case cases[] = {
        {"steady", 0.08, 0.08, 1.35, 1.35},
        {"haze rising, same particles", 0.06, 0.30, 1.35, 1.35},
        {"smoke arriving: AOD and exponent rise", 0.05, 0.45, 1.2, 1.7},
        {"coarse dust arriving: AOD rises, exponent falls slowly", 0.10, 0.40, 1.0, 0.6},
        {"heavy coarse dust: the exponent falls to 0.2", 0.10, 0.60, 1.2, 0.2},
    };
    for (const auto& c : cases) {
        const auto flags = ScreenDirectDay(clearDay(360, c.tau0, c.tau1, c.alpha0, c.alpha1));
        EXPECT_EQ(countWith(flags, ~0u), 0u) << c.what;
    }
}

// A noisier instrument: a flat jitter of +-0.006 at air mass 3 gives slant
// offsets of +-0.018, above the fixed limit; the day's own noise raises it.
TEST(CloudScreening, TheNoiseOfANoisierInstrumentIsNotTakenForCloud) {
    std::vector<ScreeningRow> rows;
    for (int i = 0; i < 240; ++i) rows.push_back(row(i, 0.1, 1.35, 0.006 * std::sin(i * 2.3), 3));
    EXPECT_EQ(countWith(ScreenDirectDay(rows), ~0u), 0u);
}

// Thin cirrus changing slowly passes the temporal tests; it is spectrally
// flat, which the spectral test sees. The clear rows around it stay clear.
TEST(CloudScreening, ThinSmoothCloudIsFlaggedByTheSpectralTestAlone) {
    auto rows = clearDay(360, 0.06, 0.09);
    for (int i = 150; i < 210; ++i) {
        const double x = (i - 180) / 12.0;
        const double cloud = 0.08 * std::exp(-x * x);  // slant depth at m = 1.2 up to 0.1
        rows[i] = row(i, 0.06 + 0.03 * i / 360.0 + jitter(i), 1.35, cloud);
    }
    const auto flags = ScreenDirectDay(rows);
    // Rows whose cloud adds more than 0.02 / m (transmittance below 0.98) are flagged...
    for (int i = 150; i < 210; ++i) {
        const double x = (i - 180) / 12.0;
        if (0.08 * std::exp(-x * x) * 1.2 > 0.02) {
            EXPECT_TRUE(flags[i] & kSpectrallyFlat) << "minute " << i;
        }
        EXPECT_FALSE(flags[i] & kTripletUnstable) << "smooth cloud passes the triplet test, minute " << i;
    }
    // ...and the clear rows are not.
    EXPECT_EQ(countWith(flags, ~0u, 0, 140) + countWith(flags, ~0u, 220), 0u);
}

// A veil longer than the baseline's window: its middle has no clear row
// within the hour, so its baseline must come from the clear sky around it.
TEST(CloudScreening, AVeilLongerThanTheBaselineWindowIsFlaggedThroughout) {
    auto rows = clearDay(540, 0.08, 0.08);
    const auto veil = [](int i) {  // slant depth 0.03 at m = 1.2 from minute 180 to 360, 20-minute ramps
        const double up = std::clamp((i - 180) / 20.0, 0.0, 1.0), down = std::clamp((360 - i) / 20.0, 0.0, 1.0);
        return 0.025 * std::min(up, down);
    };
    for (int i = 180; i < 360; ++i) rows[i] = row(i, 0.08 + jitter(i), 1.35, veil(i));
    const auto flags = ScreenDirectDay(rows);
    std::size_t cloudy = 0, flagged = 0;
    for (int i = 180; i < 360; ++i)
        if (veil(i) * 1.2 > 0.02) {
            ++cloudy;
            flagged += (flags[i] & kSpectrallyFlat) != 0;
        }
    EXPECT_EQ(flagged, cloudy);
    EXPECT_EQ(countWith(flags, ~0u, 0, 170) + countWith(flags, ~0u, 370), 0u);
}

// A grey haze that comes in below the limits (T 0.99), thickens slowly to
// T 0.96 over three hours and clears in half an hour: the one-hour baseline
// follows the slow fall of the exponent, so only the haze's thickest part
// stands out; the episode then grows against the clear sky before the haze
// came and after it left, over every row with T < 0.98.
TEST(CloudScreening, ASlowlyThickeningHazeIsFlaggedAgainstTheClearSkyAroundIt) {
    auto rows = clearDay(600, 0.10, 0.10);
    const auto transmittance = [](int i) {
        if (i < 120 || i >= 360) return 1.0;
        if (i < 330) return 0.99 - 0.03 * (0.5 - 0.5 * std::cos(M_PI * (i - 120) / 210.0));
        return 1 - 0.04 * (0.5 + 0.5 * std::cos(M_PI * (i - 330) / 30.0));
    };
    for (int i = 120; i < 360; ++i) rows[i] = row(i, 0.10 + jitter(i), 1.35, -std::log(transmittance(i)) / 1.2);
    const auto flags = ScreenDirectDay(rows);
    for (int i = 120; i < 360; ++i)
        if (transmittance(i) < 0.98) {
            EXPECT_TRUE(flags[i] & kSpectrallyFlat) << "minute " << i;
        }
    EXPECT_EQ(countWith(flags, ~0u, 0, 120) + countWith(flags, ~0u, 370), 0u);
}

// A grey layer that comes in slowly after a clear morning and stays to the
// end of the day: no row stands out against its own hour and there is no
// clear sky after it, but against the morning its AOD rose by the same amount
// at every wavelength. Such rows carry the flat-increment bit (a grey layer
// or coarse aerosol on a fine background); the morning stays clear.
TEST(CloudScreening, AGreyLayerThatComesInSlowlyAndStaysIsAFlatIncrementOverTheClearMorning) {
    auto rows = clearDay(600, 0.10, 0.10);
    const auto layer = [](int i) { return 0.035 * std::clamp((i - 180) / 240.0, 0.0, 1.0); };
    for (int i = 180; i < 600; ++i) rows[i] = row(i, 0.10 + jitter(i), 1.35, layer(i));
    const auto flags = ScreenDirectDay(rows);
    // The last rows of the day have no full run of 11 around them.
    for (int i = 180; i < 600 - static_cast<int>(kRunRows / 2); ++i)
        if (layer(i) * 1.2 > 0.0202) {
            EXPECT_TRUE(flags[i] & (kSpectrallyFlat | kFlatIncrement)) << "minute " << i;
        }
    EXPECT_GT(countWith(flags, kFlatIncrement), 0u);
    EXPECT_EQ(countWith(flags, ~0u, 0, 180), 0u);
}

// The same day as above and a coarse event on a clear day, with noise of
// the size of 0.3 % current noise (about 0.0025 per channel at air mass
// 1.2, independent between channels): one row's spectral residuals are noise,
// so only the mean spectrum of a longer window shows the grey layer's bend
// on fine aerosol, and that a coarse aerosol is one Angstrom law.
TEST(CloudScreening, OnANoisyDayTheFlatIncrementTellsAGreyLayerFromCoarseDustByTheMeanSpectrum) {
    std::uint32_t state = 12345;  // a small linear congruential generator: uniform noise of sd 0.0025
    auto noise = [&state] {
        state = state * 1664525u + 1013904223u;
        return 0.0025 * std::sqrt(3.0) * (2.0 * (state >> 8) / 16777216.0 - 1);
    };
    const auto layer = [](int i) { return 0.035 * std::clamp((i - 180) / 240.0, 0.0, 1.0); };
    const auto dust = [](int i) { return std::clamp((i - 180) / 240.0, 0.0, 1.0); };
    struct Case {
        const char* what;
        bool grey;
    };
    const Case cases[] = {{"grey layer after a clear morning", true}, {"coarse dust after a clear morning", false}};
    for (const Case& c : cases) {
        std::vector<ScreeningRow> rows;
        for (int i = 0; i < 600; ++i) {
            rows.push_back(c.grey ? row(i, 0.10, 1.35, layer(i))
                                  : row(i, 0.10 + 0.35 * dust(i), 1.35 - 1.1 * dust(i)));
            auto& r = rows.back();
            for (double& v : r.aod) v += noise();
            // The exponent of the noisy row, least squares over 412-862 nm.
            double sx = 0, sy = 0, sxx = 0, sxy = 0;
            for (std::size_t w = 1; w <= 4; ++w) {
                const double x = std::log(kAodWavelengths[w]), y = std::log(r.aod[w]);
                sx += x, sy += y, sxx += x * x, sxy += x * y;
            }
            r.angstrom = -(4 * sxy - sx * sy) / (4 * sxx - sx * sx);
        }
        const auto flags = ScreenDirectDay(rows);
        std::size_t layered = 0, found = 0;
        for (int i = 180; i < 600; ++i)
            if (layer(i) * 1.2 > 0.0202) {
                ++layered;
                found += (flags[i] & (kSpectrallyFlat | kFlatIncrement)) != 0;
            }
        if (c.grey) {
            EXPECT_GE(found, 0.85 * layered) << c.what;
        } else {
            EXPECT_LE(countWith(flags, kSpectrallyFlat | kFlatIncrement), 12u) << c.what;  // 2 % of the day
        }
        EXPECT_LE(countWith(flags, kSpectrallyFlat | kFlatIncrement, 0, 180), 3u) << c.what;
    }
}

// Exponents no clear aerosol shows (a cloud whose transmittance rises with
// wavelength): flagged even on a steady day, where no temporal test runs.
// A fine background (AOD(500) 0.06, exponent 1.5) under a second, nearly
// flat mode of exponent `layerAlpha` whose AOD(500) follows `layer` (minute
// of the day -> optical depth), with the jitter of the other tests.
std::vector<ScreeningRow> twoModeDay(int minutes, double layerAlpha, double (*layer)(int)) {
    std::vector<ScreeningRow> rows;
    for (int i = 0; i < minutes; ++i) {
        ScreeningRow r = row(i, 0.06, 1.5, jitter(i));
        std::vector<float> spectrum;
        for (int nm = 280; nm <= 4000; ++nm)
            spectrum.push_back(static_cast<float>(0.06 * std::pow(nm / 500.0, -1.5) + jitter(i) +
                                                  layer(i) * std::pow(nm / 500.0, -layerAlpha)));
        for (std::size_t w = 0; w < kAodWavelengths.size(); ++w)
            r.aod[w] += layer(i) * std::pow(kAodWavelengths[w] / 500, -layerAlpha);
        r.angstrom = AngstromExponent(spectrum, 280);
        rows.push_back(r);
    }
    return rows;
}

// 0 until minute 180, a half cosine to 0.12 over `ramp` minutes, staying;
// or, for a veil, leaving again over the same ramp 120 minutes later.
template <int ramp, bool leaves>
double layerOf(int minute) {
    auto rise = [](double x) { return x <= 0 ? 0.0 : x >= 1 ? 1.0 : 0.5 - 0.5 * std::cos(M_PI * x); };
    const double in = rise((minute - 180) / static_cast<double>(ramp));
    return 0.12 * (leaves ? in * rise((180 + ramp + 120 + ramp - minute) / static_cast<double>(ramp)) : in);
}

// Coarse aerosol arriving over three hours on a fine background is nearly
// flat, as a grey layer is; its increment keeps an exponent of its own and
// it comes in smoothly, so it is not cloud. A layer of the same spectrum
// whose edges pass in 20 minutes (a veil) stays cloud.
TEST(CloudScreening, ACoarseLayerArrivingSmoothlyIsAerosolAVeilOfTheSameSpectrumIsCloud) {
    struct Case {
        const char* what;
        double alpha;
        double (*layer)(int);
        int from, to;  // cloud: rows of the layer's plateau, nine in ten of them flagged
    };
    const Case cases[] = {
        {"coarse mode, exponent 0.2, over 3 h", 0.2, layerOf<180, false>, 0, 0},
        {"coarse mode, exponent 0.1, over 3 h", 0.1, layerOf<180, false>, 0, 0},
        {"veil, exponent 0.2, 20-minute edges", 0.2, layerOf<20, true>, 200, 320},
        {"grey layer arriving over 3 h", 0.0, layerOf<180, false>, 360, 720},
    };
    for (const auto& c : cases) {
        const auto flags = ScreenDirectDay(twoModeDay(720, c.alpha, c.layer));
        if (c.to > c.from)
            EXPECT_GE(countWith(flags, kSpectrallyFlat | kFlatIncrement, c.from, c.to) * 10, 9u * (c.to - c.from))
                << c.what;
        else
            EXPECT_EQ(countWith(flags, ~0u), 0u) << c.what;
    }
}

TEST(CloudScreening, ImplausibleAngstromExponentsAreFlaggedOnASteadyDay) {
    auto rows = clearDay(120, 0.1, 0.1);
    for (int i : {30, 31, 32}) rows[i].angstrom = 3.2;
    rows[60].angstrom = -0.5;
    rows[90].angstrom = 2.45;  // fresh smoke: plausible
    ScreeningLimits limits;
    const auto flags = ScreenDirectDay(rows, &limits);
    EXPECT_EQ(countWith(flags, kAngstromImplausible), 4u);
    EXPECT_TRUE(flags[60] & kAngstromImplausible);
    EXPECT_FALSE(flags[90] & kAngstromImplausible);
    EXPECT_LT(limits.angstromHigh, 2.6);
}

TEST(CloudScreening, ACloudSpikeFailsItsTripletsButItsNeighboursKeepTheirClearOnes) {
    auto rows = clearDay(120, 0.1, 0.1);
    rows[60] = row(60, 0.1, 1.35, 0.2);
    const auto flags = ScreenDirectDay(rows);
    EXPECT_TRUE(flags[60] & kTripletUnstable);
    EXPECT_EQ(flags[59], 0u);
    EXPECT_EQ(flags[61], 0u);
    EXPECT_EQ(countWith(flags, ~0u), 1u);
}

// A row that only its triplets flag is released when the instability is not
// cloud in the row: noise at 368 nm alone, or cloudy neighbours on both sides.
// It stays flagged when its triplets break at 412-1024 nm without a cloudy
// neighbour, or when its own flat offset is more than half the row limit.
TEST(CloudScreening, TripletFailuresThatAreNotCloudInTheRowAreReleased) {
    struct Case {
        const char* what;
        double uvSpike;      // added to AOD(368) of row 60
        double cloud;        // flat optical depth of row 60
        double aerosolStep;  // added to AOD(500) of row 60, same exponent
        bool cloudyNeighbours;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"noise at 368 nm alone", 0.03, 0, 0, false, 0},
        {"a clear row between two cloudy rows", 0, 0, 0, true, 0},
        {"a jump at every wavelength without a cloudy neighbour", 0, 0, 0.025, false, kTripletUnstable},
        {"thin cloud in the row itself (c m 0.0096)", 0.03, 0.008, 0, false, kTripletUnstable},
    };
    for (const auto& c : cases) {
        auto rows = clearDay(120, 0.1, 0.1);
        rows[60] = row(60, 0.1 + c.aerosolStep, 1.35, c.cloud);
        rows[60].aod[0] += c.uvSpike;
        if (c.cloudyNeighbours)
            for (int i : {59, 61}) rows[i] = row(i, 0.1, 1.35, 0.05);
        const auto flags = ScreenDirectDay(rows);
        EXPECT_EQ(flags[60], c.expected) << c.what;
        if (c.cloudyNeighbours) {
            EXPECT_TRUE((flags[59] & kSpectrallyFlat) && (flags[61] & kSpectrallyFlat));
        }
    }
}

// A step of 0.012 in aerosol (not cloud: the same exponent) passes the
// triplet test; the smoothness test removes it unless the day is stable
// (standard deviation of AOD(500) below 0.015), when it is exempt.
TEST(CloudScreening, SmoothnessAppliesOnlyToDaysThatAreNotDiurnallyStable) {
    struct Case {
        double tauEnd;
        bool stable;
    };
    for (const Case c : {Case{0.1, true}, Case{0.2, false}}) {
        auto rows = clearDay(240, 0.1, c.tauEnd);
        rows[100] = row(100, rows[100].aod[kAod500] + 0.012, 1.35);
        const auto flags = ScreenDirectDay(rows);
        EXPECT_EQ((flags[100] & kNotSmooth) != 0, !c.stable) << c.tauEnd;
        EXPECT_EQ(countWith(flags, ~0u), c.stable ? 0u : 1u) << c.tauEnd;
    }
}

TEST(CloudScreening, RowsWithoutRetrievalsAtLowSunOrInTooShortADayAreFlaggedAndNeverDropped) {
    auto rows = clearDay(60, 0.1, 0.1);
    rows[10].hasSpectrum = false;
    rows[20].rejectedByClearness = true;
    for (auto& v : rows[20].aod) v = NAN;
    rows[20].angstrom = NAN;
    rows[30].airMass = 5.5;
    rows[40] = row(40, -0.02, 1.35);  // kept by quillon, but no positive AOD
    auto flags = ScreenDirectDay(rows);
    ASSERT_EQ(flags.size(), rows.size());
    EXPECT_EQ(flags[10], static_cast<std::uint32_t>(kNoSpectrum));
    EXPECT_EQ(flags[20], static_cast<std::uint32_t>(kRejectedByClearness));
    EXPECT_EQ(flags[30], static_cast<std::uint32_t>(kAirMassLimit));
    EXPECT_EQ(flags[40], static_cast<std::uint32_t>(kAerosolNotPositive));
    EXPECT_EQ(countWith(flags, ~0u), 4u);

    // Fewer rows than a day needs: every remaining row carries the bit.
    rows.resize(kMinPointsPerDay - 1);
    rows[3].hasSpectrum = false;
    flags = ScreenDirectDay(rows);
    EXPECT_EQ(countWith(flags, kTooFewPoints), rows.size() - 1) << "all but the row without spectrum";

    // The global instrument has no aerosol: only the missing spectrum and
    // the low sun count (5 degrees itself is not low; a missing elevation is).
    for (auto& r : rows) r.elevationDeg = 30;
    rows[5].airMass = 9;
    rows[4].elevationDeg = 0.06;
    rows[6].elevationDeg = 4.99;
    rows[7].elevationDeg = 5;
    rows[8].elevationDeg = NAN;
    flags = ScreenGlobalDay(rows);
    EXPECT_EQ(flags[3], static_cast<std::uint32_t>(kNoSpectrum));
    for (std::size_t i : {4u, 6u, 8u}) EXPECT_EQ(flags[i], static_cast<std::uint32_t>(kLowSun)) << "row " << i;
    EXPECT_EQ(countWith(flags, ~0u), 4u);
}

TEST(CloudScreening, FlatOffsetAndAngstromExponentRecoverTheirLaws) {
    const std::vector<double> nm{412, 500, 675, 862};
    std::vector<double> aod;
    for (double w : nm) aod.push_back(0.2 * std::pow(w / 1000, -1.1) + 0.03);
    EXPECT_NEAR(FlatOffset(nm, aod, 1.1), 0.03, 1e-12);
    aod[2] = NAN;
    EXPECT_TRUE(std::isnan(FlatOffset(nm, aod, 1.1)));

    std::vector<float> spectrum;
    for (int w = 280; w <= 4000; ++w) spectrum.push_back(static_cast<float>(0.1 * std::pow(w / 500.0, -1.7)));
    EXPECT_NEAR(AngstromExponent(spectrum, 280), 1.7, 1e-5);
    spectrum[500 - 280] = 0;  // a non-positive AOD inside 412-862 nm
    EXPECT_TRUE(std::isnan(AngstromExponent(spectrum, 280)));
    spectrum.resize(500);  // the grid stops before 862 nm
    EXPECT_TRUE(std::isnan(AngstromExponent(spectrum, 280)));
}

}  // namespace
