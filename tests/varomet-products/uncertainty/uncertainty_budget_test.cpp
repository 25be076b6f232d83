// The uncertainty budget of a row: the day's current noise found from its
// own rows, and the propagation of one channel's error through the
// piecewise Angstrom spectrum, the water and the broadband values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "forward_model/fixed_atmosphere.h"
#include "reading/spectrum_reader.h"
#include "uncertainty/uncertainty_budget.h"

namespace {

using screening::kAodWavelengths;

// Rows a minute apart over a morning: air mass from 6 down to 1.2 and, from
// row 150 on, back up (the turn at noon); ln I = 1 - 0.1 m per channel plus
// Gaussian noise of the channel's relative size; channel 2 only on every
// tenth row (too few neighbours).
struct Day {
    std::vector<std::vector<double>> currents;
    std::vector<double> airMass, utc;
};

Day noisyDay(const std::vector<double>& noise) {
    Day d;
    std::mt19937_64 rng(7);
    std::normal_distribution<double> gauss(0, 1);
    for (int i = 0; i < 200; ++i) {
        const double m = i < 150 ? 6 - 4.8 * i / 150.0 : 1.2 + 0.02 * (i - 150);
        std::vector<double> row;
        for (std::size_t k = 0; k < noise.size(); ++k) {
            row.push_back(k == 2 && i % 10 ? NAN : std::exp(1 - 0.1 * m + noise[k] * gauss(rng)));
        }
        d.currents.push_back(row);
        d.airMass.push_back(m);
        d.utc.push_back(60.0 * i + (i >= 100 ? 600 : 0));  // a ten-minute gap after row 99
    }
    return d;
}

TEST(CurrentNoise, FoundFromNeighbouringRowsOnly) {
    const std::vector<double> truth{0.001, 0.003, 0.002};
    const Day d = noisyDay(truth);
    const auto noise = uncertainty::CurrentNoise(d.currents, d.airMass, d.utc);
    ASSERT_EQ(noise.size(), 3u);
    for (std::size_t k = 0; k < 2; ++k) EXPECT_NEAR(noise[k] / truth[k], 1, 0.15) << "channel " << k;
    EXPECT_EQ(noise[2], uncertainty::kDefaultCurrentNoise) << "no row of channel 3 has both neighbours";

    // A cloud passing on a few rows moves the robust estimate little.
    Day cloudy = d;
    for (int i = 40; i < 46; ++i) cloudy.currents[static_cast<std::size_t>(i)][0] *= 0.7;
    EXPECT_NEAR(uncertainty::CurrentNoise(cloudy.currents, cloudy.airMass, cloudy.utc)[0] / truth[0], 1, 0.25);
}

// A direct row on a synthetic spectrum: AOD 0.1 at 500 nm with Angstrom
// exponent 1.3, a flat spectrum, no ozone, water depth 0.5 over 930-950 nm;
// channels as the direct instrument's.
class DirectRowBudget : public ::testing::Test {
protected:
    const std::vector<double> channels{420, 492, 610, 676, 880, 940};
    std::vector<float> spectrum, aod, ozone, water;
    uncertainty::DirectRow row;

    static double tau(double nm) { return 0.1 * std::pow(nm / 500, -1.3); }

    void SetUp() override {
        for (std::size_t i = 0; i < reading::kGridPoints; ++i) {
            const double nm = reading::kFirstWavelengthNm + static_cast<double>(i);
            spectrum.push_back(1);
            aod.push_back(static_cast<float>(tau(nm)));
            ozone.push_back(1);
            water.push_back(nm >= 930 && nm <= 950 ? static_cast<float>(std::exp(-0.5)) : 1.0f);
        }
        row.airMass = 2;
        row.pressureKpa = 83;
        row.ozoneDu = 300;
        row.waterMm = 15;
        row.dni = 800;
        for (std::size_t w = 0; w < kAodWavelengths.size(); ++w) row.aod[w] = tau(kAodWavelengths[w]);
        row.angstrom = 1.3;
        row.spectrum = spectrum;
        row.aodSpectrum = aod;
        row.ozoneTransmittance = ozone;
        row.waterTransmittance = water;
    }

    // A budget where only channel k errs, by e (relative), and the pressure is exact.
    static uncertainty::DayBudget only(std::size_t k, double e) {
        uncertainty::DayBudget b;
        b.channelError.assign(6, 0);
        b.channelError[k] = e;
        b.pressureKpa = 0;
        return b;
    }

    static double aboveFloor(double sigma, double floor) { return std::sqrt(sigma * sigma - floor * floor); }
};

TEST_F(DirectRowBudget, OneChannelsErrorMovesWhatRestsOnIt) {
    // The 492 nm channel 1 % off at air mass 2: its optical depth by 0.005,
    // AOD(500) (in the 492-676 nm law, 0.05 of the way) nearly as much,
    // AOD(412) and AOD(368) (the 420-492 nm law extrapolated) more than it.
    const auto u = uncertainty::DirectRowUncertainty(row, channels, only(1, 0.01));
    const double at500 = aboveFloor(u.aod[2], uncertainty::kAodFloor);
    const double w = std::log(500.0 / 492) / std::log(676.0 / 492);
    EXPECT_NEAR(at500, (1 - w) * tau(500) / tau(492) * 0.005, 1e-6);
    EXPECT_GT(aboveFloor(u.aod[0], uncertainty::kAodFloor), 0.005 * 1.2) << "368 nm: extrapolated below 420 nm";
    EXPECT_LT(aboveFloor(u.aod[5], uncertainty::kAodFloor), 1e-9) << "1024 nm rests on 676 and 880 nm only";
    EXPECT_GT(aboveFloor(u.angstrom, uncertainty::kAngstromFloor), 0.01);
    EXPECT_LT(aboveFloor(u.waterMm, uncertainty::kWaterFloorMm), 1e-9) << "the water's band rests on 676 and 880 nm";
    EXPECT_GT(u.irradiance, row.dni * uncertainty::kDniFloor);

    // The 940 nm channel 1 % off: the water alone, by 1 % over the band's
    // response (0.9426 x 0.5 per relative change of the column), and DNI by
    // the water bands of the spectrum scaled with it.
    const auto v = uncertainty::DirectRowUncertainty(row, channels, only(5, 0.01));
    EXPECT_NEAR(aboveFloor(v.waterMm, uncertainty::kWaterFloorMm), 15 * 0.01 / (uncertainty::kWaterPathExponent * 0.5),
                1e-6);
    for (double a : v.aod) EXPECT_NEAR(a, uncertainty::kAodFloor, 1e-12);
    EXPECT_NEAR(aboveFloor(v.irradiance / row.dni, uncertainty::kDniFloor), 21 * 0.5 * 0.01 / 0.5 / 3721, 1e-6)
        << "21 nm of the flat spectrum at depth 0.5, each moving by 1 % over 0.5 of depth";

    // A band deeper at its centre (1.0 over 936-944 nm, 0.5 beside): given
    // no band of the station's, the budget's triangle of 10 nm FWHM weights
    // its centre, so the band responds with 0.85 of depth (filter weights 7 at depth 1, 3 at
    // 0.5, of 10), not the flat window's 0.71.
    std::vector<float> deeper = water;
    for (double nm = 936; nm <= 944; ++nm) {
        deeper[static_cast<std::size_t>(nm - reading::kFirstWavelengthNm)] = static_cast<float>(std::exp(-1.0));
    }
    row.waterTransmittance = deeper;
    const auto d = uncertainty::DirectRowUncertainty(row, channels, only(5, 0.01));
    EXPECT_NEAR(aboveFloor(d.waterMm, uncertainty::kWaterFloorMm), 15 * 0.01 / (uncertainty::kWaterPathExponent * 0.85),
                1e-6);
    // The station's own band, where it is given, in place of the triangle:
    // a flat 930-950 nm window responds with the mean depth, 0.71 (9 nm at
    // 1.0, 12 at 0.5, of 21).
    uncertainty::DayBudget flat = only(5, 0.01);
    flat.bands.resize(6);
    for (double nm = 930; nm <= 950; ++nm) flat.bands[5].push_back({nm, 2.0});
    const auto f = uncertainty::DirectRowUncertainty(row, channels, flat);
    EXPECT_NEAR(aboveFloor(f.waterMm, uncertainty::kWaterFloorMm),
                15 * 0.01 / (uncertainty::kWaterPathExponent * 15.0 / 21), 1e-6);
    row.waterTransmittance = water;

    // Missing values stay missing.
    row.aod[4] = NAN;
    row.angstrom = NAN;
    const auto m = uncertainty::DirectRowUncertainty(row, channels, only(1, 0.01));
    EXPECT_TRUE(std::isnan(m.aod[4]));
    EXPECT_TRUE(std::isnan(m.angstrom));
    EXPECT_TRUE(std::isfinite(m.aod[2]));
}

TEST_F(DirectRowBudget, PressureMovesTheShortWavelengthsMost) {
    uncertainty::DayBudget b = only(0, 0);
    b.pressureKpa = 0.1;
    const auto u = uncertainty::DirectRowUncertainty(row, channels, b);
    EXPECT_GT(u.aod[0], u.aod[2]);
    EXPECT_GT(u.aod[2], u.aod[5]);
    // At 500 nm: about the Rayleigh depth's relative change there.
    EXPECT_NEAR(aboveFloor(u.aod[2], uncertainty::kAodFloor), forward_model::RayleighOpticalDepth(500, 83) * 0.1 / 83,
                2e-5);
}

// The day's interpolation weights taken once (PrepareAerosolGrid) give the
// very bits of the weights taken per row, with every source at once and
// with channels other than those the grid was made for.
TEST_F(DirectRowBudget, AerosolGridOfTheDayChangesNoBit) {
    uncertainty::DayBudget b;
    b.channelError = {0.011, 0.012, 0.013, 0.014, 0.015, 0.016};
    b.pressureKpa = 0.1;
    const std::vector<double> shifted{420.5, 492, 610, 676, 880, 940};
    for (const auto* made : {&channels, &shifted}) {
        uncertainty::DayBudget prepared = b;
        uncertainty::PrepareAerosolGrid(prepared, *made);
        const auto a = uncertainty::DirectRowUncertainty(row, channels, b);
        const auto c = uncertainty::DirectRowUncertainty(row, channels, prepared);
        for (std::size_t w = 0; w < a.aod.size(); ++w) EXPECT_EQ(a.aod[w], c.aod[w]) << w;
        EXPECT_EQ(a.angstrom, c.angstrom);
        EXPECT_EQ(a.waterMm, c.waterMm);
        EXPECT_EQ(a.irradiance, c.irradiance);
        EXPECT_TRUE(std::isfinite(c.irradiance));
    }
}

// The model's term of a channel is an optical-depth error: at air mass m it
// is a current error m times it, the same in AOD whatever the air mass, in
// quadrature with the day's error; it reaches every value its channel moves
// but DNI, which carries the broadband term instead (measured end to end),
// growing with the path; GHI carries both.
TEST_F(DirectRowBudget, TheModelTermIsAnOpticalDepthOfEachChannel) {
    uncertainty::DayBudget model = only(0, 0);
    uncertainty::AddModelTerms(model, channels);
    ASSERT_EQ(model.modelOpticalDepth.size(), channels.size());
    EXPECT_EQ(model.modelOpticalDepth[1], uncertainty::ModelOpticalDepthUncertainty(492));
    EXPECT_EQ(uncertainty::ModelOpticalDepthUncertainty(946), uncertainty::ModelOpticalDepthUncertainty(950))
        << "the nearest measured channel";
    double largest = 0;
    for (const auto& term : uncertainty::kChannelModelTerms) largest = std::max(largest, term.opticalDepth);
    EXPECT_EQ(uncertainty::ModelOpticalDepthUncertainty(1020), largest) << "no measured channel within 15 nm";

    uncertainty::DayBudget both = model;
    both.channelError = {0.01, 0.01, 0.01, 0.01, 0.01, 0.01};
    const auto errors = uncertainty::RowChannelErrors(both, channels, 3);
    for (std::size_t k = 0; k < channels.size(); ++k) {
        EXPECT_DOUBLE_EQ(errors[k], std::hypot(0.01, 3 * model.modelOpticalDepth[k])) << channels[k];
    }

    // The 492 nm channel alone at two air masses: the same AOD(500) term.
    const double w = std::log(500.0 / 492) / std::log(676.0 / 492);
    const double only492 = (1 - w) * tau(500) / tau(492) * model.modelOpticalDepth[1];
    const double only676 = w * tau(500) / tau(676) * model.modelOpticalDepth[3];
    for (const double m : {1.2, 4.0}) {
        row.airMass = m;
        const auto u = uncertainty::DirectRowUncertainty(row, channels, model);
        EXPECT_NEAR(aboveFloor(u.aod[2], uncertainty::kAodFloor), std::hypot(only492, only676), 1e-6) << m;
        const auto none = uncertainty::DirectRowUncertainty(row, channels, only(0, 0));
        EXPECT_GT(u.angstrom, none.angstrom * 2) << m;
        EXPECT_GT(u.waterMm, none.waterMm * 2) << m;
        // DNI: the broadband term alone (it was measured end to end).
        EXPECT_NEAR(u.irradiance / row.dni,
                    std::hypot(uncertainty::kDniFloor,
                               uncertainty::kBroadbandModelTerm * m / uncertainty::kModelReferenceAirMass),
                    1e-12)
            << m;
    }

    // GHI: the broadband term at the row's air mass and each channel's
    // error on the part of the spectrum nearest it.
    const auto g = uncertainty::GlobalRowUncertainty(800, 2, spectrum, channels, model);
    EXPECT_GT(g.irradiance / 800, std::hypot(uncertainty::kGhiFloor, uncertainty::kBroadbandModelTerm * 2 / 1.5));
    const auto bare = uncertainty::GlobalRowUncertainty(800, 2, spectrum, channels, only(0, 0));
    EXPECT_NEAR(bare.irradiance / 800, uncertainty::kGhiFloor, 1e-12);
}

}  // namespace
