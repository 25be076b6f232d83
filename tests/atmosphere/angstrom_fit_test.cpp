#include "atmosphere/angstrom_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "atmosphere/airmass.h"
#include "support/synthetic_vmet.h"

namespace {

using atmosphere::approximateAlphaAndBeta;
using atmosphere::optimizeAlphaAndBeta;

constexpr double elv = 45;

// The 492 and 676 nm channels of the synthetic instrument, with currents of
// an atmosphere of the given aerosol law and no ozone or water.
records::Vmet pairRecord(double alpha, double beta) {
    const auto atm = testsupport::syntheticAtmosphere();
    auto v = testsupport::syntheticDirectVmet(atm, elv);
    v.inputs.Channel_current = testsupport::forwardCurrents(v, atm, {alpha, beta, 0, 0}, elv);
    return v;
}

double fit(records::Vmet& v, std::int64_t band = 0) {
    const double m = atmosphere::calculateAirmass(atmosphere::Constituent::Aerosols, elv, records::InstrumentKind::Direct);
    approximateAlphaAndBeta(1, 3, m, v.setup, v.inputs, v.results);
    optimizeAlphaAndBeta(band, 1, 3, m, 0.001, v.setup, v.inputs, v.results);
    return m;
}

TEST(AngstromFit, RecoversAKnownLawAndConverges) {
    auto v = pairRecord(1.4, 0.1);
    fit(v);
    EXPECT_NEAR(v.results.Alpha_array_um[0], 1.4, 0.002);
    EXPECT_NEAR(v.results.Beta_array_um[0], 0.1, 0.0002);
    EXPECT_LT(v.results.Aerosols_optimization_accuracy, 0.001);
}

TEST(AngstromFit, BetaComesFromTheLadder) {
    // 1e-4 doubled while at most 0.1, then the step past 0.1 and all later
    // steps times 1.25: nothing between 0.1 and 0.128.
    std::set<double> ladder;
    double beta = 1.0 / 10000;
    for (int m = 0; m < 100; ++m) {
        if (m > 0) {
            if (beta <= 0.1) beta = beta + beta;
            if (beta > 0.1) beta = 1.25 * beta;
        }
        EXPECT_FALSE(beta > 0.1 && beta < 0.128);
        ladder.insert(beta);
    }
    for (double truth : {0.02, 0.11, 0.3}) {
        auto v = pairRecord(1.0, truth);
        const double m = atmosphere::calculateAirmass(atmosphere::Constituent::Aerosols, elv, records::InstrumentKind::Direct);
        approximateAlphaAndBeta(1, 3, m, v.setup, v.inputs, v.results);
        EXPECT_TRUE(ladder.count(v.results.Beta_approximated)) << v.results.Beta_approximated;
    }
}

TEST(AngstromFit, SevenAerosolChannelsNarrowTheExponentRange) {
    for (std::size_t channels : {4u, 7u}) {
        auto v = pairRecord(8, 0.002);
        v.setup.Aerosols_channels.resize(channels, 1000);
        const double m = atmosphere::calculateAirmass(atmosphere::Constituent::Aerosols, elv, records::InstrumentKind::Direct);
        approximateAlphaAndBeta(1, 3, m, v.setup, v.inputs, v.results);
        if (channels == 7) {
            EXPECT_LE(v.results.Alpha_approximated, 5);
        } else {
            EXPECT_GT(v.results.Alpha_approximated, 5);
        }
    }
}

// A current above 99.5 % of the aerosol-free current is fitted against
// 99.5 % of it: a small positive optical depth, never a negative one.
TEST(AngstromFit, TargetIsLimitedBelowTheAerosolFreeCurrent) {
    auto v = pairRecord(1, 0);
    v.inputs.Channel_current[1] *= 1.2;
    v.inputs.Channel_current[3] *= 1.2;
    const double m = fit(v);
    const double tau_492 = v.results.Beta_array_um[0] * std::pow(0.492, -v.results.Alpha_array_um[0]);
    EXPECT_NEAR(tau_492 * m, -std::log(0.995), 0.0005);
}

TEST(AngstromFit, UnusablePairWritesNothing) {
    struct Case { double current; };
    const Case cases[] = {{0.008}, {0.001}, {std::numeric_limits<double>::quiet_NaN()}};
    for (const auto& c : cases) {
        auto v = pairRecord(1.4, 0.1);
        v.inputs.Channel_current[3] = c.current;
        v.results.Alpha_approximated = 7;
        v.results.Beta_approximated = 0.7;
        v.results.Alpha_array_um[0] = 3;
        fit(v);
        EXPECT_EQ(v.results.Alpha_approximated, 7) << c.current;
        EXPECT_EQ(v.results.Beta_approximated, 0.7);
        EXPECT_EQ(v.results.Alpha_array_um[0], 3);
    }
}

// A non-finite transmittance in a band: NaN makes the aerosol-free current and
// so the target NaN, and the pair is skipped; infinity makes every objective
// value infinite, so no search converges or moves, every loop ends by its
// limit or stagnation, and the starting values are filed.
TEST(AngstromFit, NonFiniteModelTerminatesWithoutMoving) {
    struct Case { double bad, accuracy; };
    const Case cases[] = {{std::numeric_limits<double>::quiet_NaN(), -2},
                          {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()}};
    for (const auto& c : cases) {
        auto v = pairRecord(1.4, 0.1);
        v.results.Rayleigh_transmission[480 - 280] = c.bad;
        v.results.Aerosols_optimization_accuracy = -2;
        fit(v);
        EXPECT_EQ(v.results.Alpha_approximated, 0);
        EXPECT_EQ(v.results.Beta_approximated, 0);
        EXPECT_EQ(v.results.Alpha_array_um[0], 0);
        EXPECT_EQ(v.results.Beta_array_um[0], 0);
        EXPECT_EQ(v.results.Aerosols_optimization_accuracy, c.accuracy);
    }
}

}  // namespace
