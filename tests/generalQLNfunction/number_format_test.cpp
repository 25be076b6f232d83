#include "generalQLNfunction/number_format.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using generalQLNfunction::FormatE3;
using generalQLNfunction::FormatFixed;
using generalQLNfunction::FormatZeroFilled;

TEST(NumberFormat, FixedRoundsHalfToEvenOnTheStoredValueAndKeepsTheMinusOfZero) {
    struct Case { double value; int decimals; const char* text; };
    const Case cases[] = {
        {-1, 0, "-1"},        {-1, 2, "-1.00"},      {2.5, 0, "2"},        {3.5, 0, "4"},
        {0.125, 2, "0.12"},   {0.375, 2, "0.38"},    {1.005, 2, "1.00"},  // 1.005 is stored below the tie
        {-0.001, 2, "-0.00"}, {-0.4, 0, "-0"},       {12.3456789, 6, "12.345679"},
        {-1000, 0, "-1000"},  {1e21, 1, "1000000000000000000000.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value;
}

TEST(NumberFormat, ScientificHasThreeDecimalsCapitalEAndTwoExponentDigits) {
    struct Case { double value; const char* text; };
    const Case cases[] = {
        {-1, "-1.000E+00"},     {0, "0.000E+00"},        {1234.5, "1.234E+03"},  // exact tie, to even
        {1235.5, "1.236E+03"},  {0.000123456, "1.235E-04"}, {1e-100, "1.000E-100"},
        {-0.00000001, "-1.000E-08"}, {9.9995, "9.999E+00"},  // stored just below the tie
    };
    for (const auto& c : cases) EXPECT_EQ(FormatE3(c.value), c.text) << c.value;
}

TEST(NumberFormat, NonFiniteValuesHaveOneTextInEveryFormat) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(FormatFixed(nan, 2), "NaN");
    EXPECT_EQ(FormatE3(-nan), "NaN");
    EXPECT_EQ(FormatFixed(inf, 0), "+Inf");
    EXPECT_EQ(FormatE3(-inf), "-Inf");
}

TEST(NumberFormat, ZeroFilledIntegers) {
    EXPECT_EQ(FormatZeroFilled(7, 2), "07");
    EXPECT_EQ(FormatZeroFilled(107, 3), "107");
    EXPECT_EQ(FormatZeroFilled(12, 4), "0012");
    EXPECT_EQ(FormatZeroFilled(12345, 4), "12345");
}

}  // namespace
