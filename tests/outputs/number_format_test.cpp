/*
 * Checks the texts of numbers: fixed decimals, scientific with three decimals, and zero-filled
 * integers. Hand-picked cases pin the rounding rules; then a large set of doubles is formatted
 * both by these functions and by snprintf, which serves as the reference. Infinities and NaN are
 * kept out of that comparison and have their own test, because their texts here differ from
 * printf's.
 */
#include "outputs/number_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using outputs::FormatE3;
using outputs::FormatFixed;
using outputs::FormatZeroFilled;

TEST(NumberFormat, FixedRoundsHalfToEvenOnTheStoredValueAndKeepsTheMinusOfZero) {
    struct Case { double value; int decimals; const char* text; };
    // 2.5 and 3.5 are exact ties and go to the even neighbours 2 and 4; 0.125 and 0.375 do the
    // same at two decimals. A negative value that rounds to zero keeps its sign. 1e21 is beyond
    // any 64-bit integer, so its digits cannot come from a plain integer conversion.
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
    // Two exponent digits are a minimum: 1e-100 gets three. The tie 1235.5 goes up to 1.236
    // because 6 is the even digit, while 1234.5 goes down to 1.234.
    const Case cases[] = {
        {-1, "-1.000E+00"},     {0, "0.000E+00"},        {1234.5, "1.234E+03"},  // exact tie, to even
        {1235.5, "1.236E+03"},  {0.000123456, "1.235E-04"}, {1e-100, "1.000E-100"},
        {-0.00000001, "-1.000E-08"}, {9.9995, "9.999E+00"},  // stored just below the tie
    };
    for (const auto& c : cases) EXPECT_EQ(FormatE3(c.value), c.text) << c.value;
}

// The texts are printf's, character for character: random bit patterns over
// the whole double range, values near powers of ten, exact ties of every
// format, signed zeros and the extremes.
std::string printfText(const char* format, int decimals, double value) {
    // snprintf returns the length it needed, even when it had to cut the text, so buf must hold
    // the longest one. That is the negative of the largest double with 6 decimals: sign, 309
    // digits, point and 6 decimals make 317 characters.
    char buf[400];
    const int n = std::snprintf(buf, sizeof buf, format, decimals, value);
    return std::string(buf, static_cast<std::size_t>(n));
}

std::vector<double> printfComparisonValues() {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  -std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::epsilon()};
    std::mt19937_64 rng(20211215);
    for (int i = 0; i < 20000; ++i) {
        // Random bits spread the values over all binary exponents. About one pattern in 2048 is an
        // infinity or a NaN and is dropped.
        const double v = std::bit_cast<double>(rng());
        if (std::isfinite(v)) values.push_back(v);
    }
    // Ordinary magnitudes of the result files, where every digit shows.
    std::uniform_real_distribution<double> exponent(-12, 12);
    // The exponent is drawn evenly, so small and large magnitudes are equally frequent; odd i
    // gives the negative values.
    for (int i = 0; i < 20000; ++i) values.push_back((i % 2 ? -1 : 1) * std::pow(10.0, exponent(rng)));
    // Next to a power of ten, rounding can change the exponent: the double just below 1000 must
    // print as 1.000E+03, not with exponent 2. 9.9995 times the power lies at the limit where
    // 9.999 turns into 10.
    for (int p = -30; p <= 30; ++p) {
        const double ten = std::pow(10.0, p);
        values.push_back(ten);
        values.push_back(std::nextafter(ten, 0.0));
        values.push_back(std::nextafter(ten, 1e300));
        values.push_back(9.9995 * ten);
    }
    // Exact ties: n + 1/2 (decimals 0), n/8 (2 decimals after one
    // halving step), five-digit integers ending in 5 ("%.3E"), scaled by
    // powers of two so that they stay exact.
    for (int n = 0; n < 2000; ++n) {
        values.push_back(n + 0.5);
        values.push_back(-(n + 0.5));
        values.push_back(n / 8.0);
        // This is (n + 1) / 16: n = 0 gives 0.0625, a tie between 0.062 and 0.063 at three
        // decimals.
        values.push_back(n / 16.0 + 0.0625);
        // n = 0 gives 10005, halfway between 1.000E+04 and 1.001E+04.
        values.push_back((10000 + 10 * n + 5) * 1.0);
        values.push_back(-(10000 + 10 * n + 5) * 1.0);
        values.push_back((10000 + 10 * n + 5) * 1024.0);
        values.push_back((10000 + 10 * n + 5) / 1024.0);
    }
    return values;
}

TEST(NumberFormat, TextsEqualPrintfForEveryKindOfValue) {
    const auto values = printfComparisonValues();
    // Counts mismatches of both formats together and reports the first ten; by then the test has
    // failed anyway.
    int shown = 0;
    for (double v : values) {
        const std::string e3 = printfText("%.*E", 3, v);
        if (outputs::FormatE3(v) != e3 && shown++ < 10) {
            ADD_FAILURE() << std::hexfloat << v << ": " << outputs::FormatE3(v) << " != " << e3;
        }
        // The leading x shows that AppendE3 adds to the text and keeps what was there.
        std::string appended = "x";
        outputs::AppendE3(appended, v);
        EXPECT_EQ(appended, "x" + e3);
        for (int decimals : {0, 1, 2, 3, 6}) {
            const std::string fixed = printfText("%.*f", decimals, v);
            if (FormatFixed(v, decimals) != fixed && shown++ < 10) {
                ADD_FAILURE() << std::hexfloat << v << " with " << decimals << " decimals: " << FormatFixed(v, decimals)
                              << " != " << fixed;
            }
        }
    }
}

TEST(NumberFormat, NonFiniteValuesHaveOneTextInEveryFormat) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN loses its sign, while an infinity shows one even when positive.
    EXPECT_EQ(FormatFixed(nan, 2), "NaN");
    EXPECT_EQ(FormatE3(-nan), "NaN");
    EXPECT_EQ(FormatFixed(inf, 0), "+Inf");
    EXPECT_EQ(FormatE3(-inf), "-Inf");
}

TEST(NumberFormat, ZeroFilledIntegers) {
    EXPECT_EQ(FormatZeroFilled(7, 2), "07");
    EXPECT_EQ(FormatZeroFilled(107, 3), "107");
    EXPECT_EQ(FormatZeroFilled(12, 4), "0012");
    // The width is a minimum: a longer number keeps all its digits.
    EXPECT_EQ(FormatZeroFilled(12345, 4), "12345");
}

}  // namespace
