/*
 * Checks the integration of a spectrum over wavelength ranges, with one result per range, using
 * spectra whose areas can be counted by hand.
 */
#include "atmosphere/irradiance.h"

#include <gtest/gtest.h>

#include "numeric/array.h"

namespace {

using atmosphere::calculateIrradiance;

TEST(CalculateIrradiance, IntegratesAFlatSpectrumByTrapezoids) {
    const numeric::Vector flat = numeric::ArrayOf(1, 3721);
    // {500, 500} still counts the 1 nm trapezoid starting at 500, but none starts at 4000.
    EXPECT_EQ(calculateIrradiance(flat, {{280, 1200}, {280, 4000}, {500, 500}, {3999, 4000}, {4000, 4000}}),
              (std::vector<double>{920, 3720, 1, 1, 0}));
}

TEST(CalculateIrradiance, SplitsASpikeBetweenItsTwoTrapezoids) {
    numeric::Vector spectrum = numeric::ArrayOf(0, 3721);
    spectrum[1199 - 280] = 2;
    EXPECT_EQ(calculateIrradiance(spectrum, {{280, 1200}, {1199, 1200}, {1198, 1198}, {1200, 4000}}),
              (std::vector<double>{2, 1, 1, 0}));
}

TEST(CalculateIrradiance, IgnoresTheOffGridPartOfARangeAndReversedPairs) {
    const numeric::Vector flat = numeric::ArrayOf(2, 3721);
    // Only 280 to 300 nm counts in the first range: 20 trapezoids of height 2 give 40.
    EXPECT_EQ(calculateIrradiance(flat, {{200, 300}, {3990, 5000}, {1200, 280}, {100, 100}}),
              (std::vector<double>{40, 20, 0, 0}));
    EXPECT_EQ(calculateIrradiance(numeric::Vector{}, {{280, 4000}}), (std::vector<double>{0}));
}

}  // namespace
