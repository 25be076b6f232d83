#include "atmTransmission/airmass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using atmTransmission::calculateAirmass;

const char* const names[] = {"Rayleigh", "O3", "BrO", "O2", "O4", "CO2", "CO", "N2", "NO", "N2O", "CH2O", "NO2",
                             "NO3", "ClNO", "HNO2", "HNO3", "SO2", "NH3", "CH4", "H2O", "Aerosols", "unknown"};

TEST(CalculateAirmass, ZenithGivesOneForEveryName) {
    for (const char* name : names) {
        EXPECT_EQ(calculateAirmass(name, 90, "direct"), 1) << name;
        EXPECT_EQ(calculateAirmass(name, 90, "global"), 1) << name;
    }
}

TEST(CalculateAirmass, GlobalLimitsTheZenithAngle) {
    EXPECT_EQ(calculateAirmass("Rayleigh", 0, "global"), calculateAirmass("Rayleigh", 15, "direct"));
    EXPECT_EQ(calculateAirmass("O4", 0, "global"), calculateAirmass("O4", 4, "direct"));
    EXPECT_EQ(calculateAirmass("O3", 0, "global"), calculateAirmass("O3", 0, "direct"));
    EXPECT_EQ(calculateAirmass("Aerosols", 0, "global"), calculateAirmass("Aerosols", 0, "direct"));
    EXPECT_DOUBLE_EQ(calculateAirmass("unknown", 0, "global"), 1 / std::cos(75 * 3.141592653589793 / 180));
}

TEST(CalculateAirmass, NamesAreExactAndSharedRowsAgree) {
    const double z = 30;
    EXPECT_EQ(calculateAirmass("BrO", z, "direct"), calculateAirmass("O3", z, "direct"));
    EXPECT_EQ(calculateAirmass("ClNO", z, "direct"), calculateAirmass("NO2", z, "direct"));
    EXPECT_EQ(calculateAirmass("CH2O", z, "direct"), calculateAirmass("N2O", z, "direct"));
    EXPECT_EQ(calculateAirmass("h2o", z, "direct"), 1 / std::cos((3.141592653589793 * 60) / 180));
    EXPECT_NE(calculateAirmass("H2O", z, "direct"), calculateAirmass("h2o", z, "direct"));
    // Kasten-Young-like magnitude at 30 degrees elevation.
    EXPECT_NEAR(calculateAirmass("Rayleigh", z, "direct"), 1.995, 0.01);
}

TEST(CalculateAirmass, NearTheZenithTheFittedAirMassDipsBelowOne) {
    // The reason the water-vapour model clamps (air mass - 1) at 0.
    EXPECT_LT(calculateAirmass("H2O", 89.8, "direct"), 1);
    EXPECT_LT(calculateAirmass("Aerosols", 89.8, "direct"), 1);
}

}  // namespace
