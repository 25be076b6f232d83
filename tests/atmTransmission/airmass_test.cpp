#include "atmTransmission/airmass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using atmTransmission::calculateAirmass;

const char* const kTableNames[] = {"Rayleigh", "O3",   "BrO",  "O2",   "O4",   "CO2",  "CO",  "N2",
                                   "NO",       "N2O",  "CH2O", "NO2",  "NO3",  "ClNO", "HNO2", "HNO3",
                                   "SO2",      "NH3",  "CH4",  "H2O",  "Aerosols"};

double secant(double zenith_deg) { return 1 / std::cos((3.141592653589793 * zenith_deg) / 180); }

TEST(CalculateAirmass, IsOneAtTheZenithForEveryNameAndKind) {
    for (const char* kind : {"direct", "global"}) {
        for (const char* name : kTableNames) EXPECT_EQ(calculateAirmass(name, 90, kind), 1.0) << name << " " << kind;
        EXPECT_EQ(calculateAirmass("Dust", 90, kind), 1.0) << kind;
    }
}

TEST(CalculateAirmass, FollowsTheRayleighFit) {
    // 1 / (cos 60 + 0.48353 * 60^0.095846 * (96.741 - 60)^-1.754), by hand.
    EXPECT_NEAR(calculateAirmass("Rayleigh", 30, "direct"), 1.994865231596497, 1e-14);
    EXPECT_NEAR(calculateAirmass("Rayleigh", 30, "global"), 1.994865231596497, 1e-14);
}

TEST(CalculateAirmass, GlobalInstrumentLimitsTheZenithAngleNearTheHorizon) {
    struct Case {
        const char* name;
        double global_elv0_equals_direct_elv;  // the elevation a "direct" call needs for the same value
    };
    const Case cases[] = {
        {"Rayleigh", 15}, {"H2O", 15},  {"NO2", 15}, {"CH4", 15},
        {"O4", 4},                                   // Z limited to 86
        {"O3", 0},        {"Aerosols", 0},           // never limited
    };
    for (const auto& c : cases) {
        EXPECT_EQ(calculateAirmass(c.name, 0, "global"), calculateAirmass(c.name, c.global_elv0_equals_direct_elv, "direct"))
            << c.name;
    }
    // A name outside the table is limited too: 1 / cos 75, not 1 / cos 90.
    EXPECT_EQ(calculateAirmass("Dust", 0, "global"), secant(75));
    EXPECT_EQ(calculateAirmass("Dust", 0, "direct"), secant(90));
    // Any product text other than "global" is never limited.
    EXPECT_EQ(calculateAirmass("Rayleigh", 0, "Global"), calculateAirmass("Rayleigh", 0, "direct"));
    // Above the limits nothing changes.
    EXPECT_EQ(calculateAirmass("Rayleigh", 20, "global"), calculateAirmass("Rayleigh", 20, "direct"));
}

TEST(CalculateAirmass, MatchesNamesExactlyAndSharesRows) {
    EXPECT_EQ(calculateAirmass("rayleigh", 30, "direct"), secant(60));
    EXPECT_EQ(calculateAirmass("o3", 30, "direct"), secant(60));
    EXPECT_NE(calculateAirmass("Rayleigh", 30, "direct"), secant(60));
    for (double elv : {0.0, 5.0, 30.0}) {
        EXPECT_EQ(calculateAirmass("BrO", elv, "direct"), calculateAirmass("O3", elv, "direct"));
        EXPECT_EQ(calculateAirmass("ClNO", elv, "direct"), calculateAirmass("NO2", elv, "direct"));
        EXPECT_EQ(calculateAirmass("CH2O", elv, "direct"), calculateAirmass("N2O", elv, "direct"));
        EXPECT_EQ(calculateAirmass("O4", elv, "direct"), calculateAirmass("O2", elv, "direct"));
        EXPECT_EQ(calculateAirmass("HNO2", elv, "direct"), calculateAirmass("HNO3", elv, "direct"));
    }
}

TEST(CalculateAirmass, IsFiniteAndBelowTheFlatEarthValueAtTheHorizon) {
    for (const char* name : kTableNames) {
        const double m = calculateAirmass(name, 0, "direct");
        EXPECT_TRUE(std::isfinite(m)) << name;
        EXPECT_GT(m, 1) << name;
        EXPECT_LT(m, 100) << name;
    }
}

TEST(PackageConstants, ErrMarginOp) { EXPECT_EQ(atmTransmission::err_margin_op, 0.001); }

}  // namespace
