// The default text form of reals in dialogues and messages.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "station/format_v.h"

namespace {

// Compares station::FormatV with the exact text expected for each value; the comparison is between
// texts, so NaN can sit in the table like any number.
TEST(FormatV, ShortestRoundTripWithExponentFormOutsideTheDecimalRange) {
    struct Case {
        double value;
        const char* text;
    };
    // Decimal form runs from 0.0001 up to below a million: 999999 stays as it is, 1e6 turns into
    // 1e+06 and 0.00001 into 1e-05.
    const Case cases[] = {
        {1650, "1650"},           {0, "0"},
        {-0.0, "-0"},             {0.1, "0.1"},
        {-116.5, "-116.5"},       {47.2951, "47.2951"},
        {123456.7, "123456.7"},   {999999, "999999"},
        {1e6, "1e+06"},           {1234567, "1.234567e+06"},
        {0.0001, "0.0001"},       {0.00012, "0.00012"},
        {0.00001, "1e-05"},       {-2.5e-7, "-2.5e-07"},
        {1e21, "1e+21"},          {1e100, "1e+100"},
        {5e-324, "5e-324"},       {1.7976931348623157e308, "1.7976931348623157e+308"},
        {0.1 + 0.2, "0.30000000000000004"},
        {NAN, "NaN"},             {INFINITY, "+Inf"},
        {-INFINITY, "-Inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(station::FormatV(c.value), c.text) << c.text;
}

}  // namespace
