#include "atmosphere/airmass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using atmosphere::calculateAirmass;
using C = atmosphere::Constituent;
using records::InstrumentKind;

const C kConstituents[] = {C::Rayleigh, C::O3,   C::BrO,  C::O2,   C::O4,   C::CO2, C::CO,
                           C::N2,       C::NO,   C::N2O,  C::CH2O, C::NO2,  C::NO3, C::ClNO,
                           C::HNO2,     C::HNO3, C::SO2,  C::NH3,  C::CH4,  C::H2O, C::Aerosols};

TEST(CalculateAirmass, IsOneAtTheZenithForEveryConstituentAndKind) {
    for (const auto kind : {InstrumentKind::Direct, InstrumentKind::Global}) {
        for (const auto c : kConstituents) {
            EXPECT_EQ(calculateAirmass(c, 90, kind), 1.0) << static_cast<int>(c) << " " << static_cast<int>(kind);
        }
    }
}

// Pins the fit to the last digits (the outputs must not change); the
// comparison with SMARTS's printed air masses is in published_values_test.cpp.
TEST(CalculateAirmass, FollowsTheRayleighFit) {
    // 1 / (cos 60 + 0.48353 * 60^0.095846 * (96.741 - 60)^-1.754), by hand.
    EXPECT_NEAR(calculateAirmass(C::Rayleigh, 30, InstrumentKind::Direct), 1.994865231596497, 1e-14);
    EXPECT_NEAR(calculateAirmass(C::Rayleigh, 30, InstrumentKind::Global), 1.994865231596497, 1e-14);
}

TEST(CalculateAirmass, GlobalInstrumentLimitsTheZenithAngleNearTheHorizon) {
    struct Case {
        C constituent;
        double global_elv0_equals_direct_elv;  // the elevation a direct call needs for the same value
    };
    const Case cases[] = {
        {C::Rayleigh, 15}, {C::H2O, 15},  {C::NO2, 15}, {C::CH4, 15},
        {C::O4, 4},                                      // Z limited to 86
        {C::O3, 0},        {C::Aerosols, 0},             // never limited
    };
    for (const auto& c : cases) {
        EXPECT_EQ(calculateAirmass(c.constituent, 0, InstrumentKind::Global),
                  calculateAirmass(c.constituent, c.global_elv0_equals_direct_elv, InstrumentKind::Direct))
            << static_cast<int>(c.constituent);
    }
    // Above the limits nothing changes.
    EXPECT_EQ(calculateAirmass(C::Rayleigh, 20, InstrumentKind::Global),
              calculateAirmass(C::Rayleigh, 20, InstrumentKind::Direct));
}

TEST(CalculateAirmass, ConstituentsOfOneProfileShareTheirFit) {
    const auto direct = InstrumentKind::Direct;
    for (double elv : {0.0, 5.0, 30.0}) {
        EXPECT_EQ(calculateAirmass(C::BrO, elv, direct), calculateAirmass(C::O3, elv, direct));
        EXPECT_EQ(calculateAirmass(C::ClNO, elv, direct), calculateAirmass(C::NO2, elv, direct));
        EXPECT_EQ(calculateAirmass(C::CH2O, elv, direct), calculateAirmass(C::N2O, elv, direct));
        EXPECT_EQ(calculateAirmass(C::O4, elv, direct), calculateAirmass(C::O2, elv, direct));
        EXPECT_EQ(calculateAirmass(C::HNO2, elv, direct), calculateAirmass(C::HNO3, elv, direct));
    }
    EXPECT_NE(calculateAirmass(C::CO2, 5, direct), calculateAirmass(C::O2, 5, direct));
}

TEST(CalculateAirmass, IsFiniteAndBelowTheFlatEarthValueAtTheHorizon) {
    for (const auto c : kConstituents) {
        const double m = calculateAirmass(c, 0, InstrumentKind::Direct);
        EXPECT_TRUE(std::isfinite(m)) << static_cast<int>(c);
        EXPECT_GT(m, 1) << static_cast<int>(c);
        EXPECT_LT(m, 100) << static_cast<int>(c);
    }
}

TEST(PackageConstants, ErrMarginOp) { EXPECT_EQ(atmosphere::err_margin_op, 0.001); }

}  // namespace
