#include "spectra_file/spectrum_float.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "outputs/number_format.h"

namespace {

using spectra_file::SpectrumFloat;
using spectra_file::SpectrumFloatOf;

// The definition: a float that prints the same "%.3E" text as the value
// (exact), whose nearest-to-printed form is the float of the text's double,
// as a CSV reader takes it; where no float prints the text back (NaN, out of
// float's range) the float of the text's double itself.
void expectAsReference(double value) {
    const std::string text = outputs::FormatE3(value);
    const float nearest = static_cast<float>(std::strtod(text.c_str(), nullptr));
    const bool exact = !std::isnan(nearest) && outputs::FormatE3(nearest) == text;
    const SpectrumFloat stored = SpectrumFloatOf(value);
    ASSERT_EQ(stored.exact, exact) << std::hexfloat << value;
    if (!exact) {
        ASSERT_EQ(std::bit_cast<std::uint32_t>(stored.value), std::bit_cast<std::uint32_t>(nearest))
            << std::hexfloat << value << " " << text;
        return;
    }
    ASSERT_EQ(outputs::FormatE3(stored.value), text) << std::hexfloat << value;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(spectra_file::NearestToPrinted(stored.value)),
              std::bit_cast<std::uint32_t>(nearest))
        << std::hexfloat << value << " " << text;
    // The nearest float reads as itself (files holding nearest floats).
    ASSERT_EQ(std::bit_cast<std::uint32_t>(spectra_file::NearestToPrinted(nearest)),
              std::bit_cast<std::uint32_t>(nearest));
}

// Significant bits of a normal float's mantissa (1 to 24).
int significantBits(float f) {
    const std::uint32_t mantissa = (std::bit_cast<std::uint32_t>(f) & 0x7FFFFF) | 0x800000;
    return 24 - std::countr_zero(mantissa);
}

// Values where the fast path must step aside or carry: zeros, a tie of the
// fourth digit, the carry into the next decade, powers of ten, the edges of
// float's normal range, values far below and above it, not-a-number.
TEST(SpectrumFloat, EdgeValuesAsThePrintedTextGives) {
    struct Case {
        double value;
        bool exact;
    };
    const Case cases[] = {
        {0.0, true},          {-0.0, true},         {1.0, true},           {1.00049999, true}, {9.9995, true},
        {9.99949999, true},   {0.125, true},        {1.2345e-20, true},    {1e22, true},       {1e-22, true},
        {1.1754944e-38, true}, {1.1754942e-38, true}, {1.2e-153, false}, {-1.2e-153, false}, {3.4028235e38, false},
        {3.4e40, false},      {4.9e-324, false},    {1.7976931348623157e308, false},
        {std::numeric_limits<double>::infinity(), true}, {std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const auto& c : cases) {
        expectAsReference(c.value);
        expectAsReference(-c.value);
        EXPECT_EQ(SpectrumFloatOf(c.value).exact, c.exact) << c.value;
    }
}

// Every exponent, at the ties of the fourth digit and a few doubles either
// side of them (where one scaling's rounding could decide the digit), and
// random doubles of every magnitude.
TEST(SpectrumFloat, TiesAndRandomDoublesOfEveryMagnitude) {
    for (int e = -320; e <= 305; ++e) {
        for (int digits : {1000, 1234, 4999, 5000, 9999}) {
            double tie = (digits + 0.5) * std::pow(10.0, e - 3);
            if (!std::isfinite(tie)) continue;
            for (int step = 0; step < 4; ++step) tie = std::nextafter(tie, 0.0);
            for (int step = 0; step < 8; ++step, tie = std::nextafter(tie, HUGE_VAL)) expectAsReference(tie);
        }
    }
    std::mt19937_64 random(20210615);
    for (int i = 0; i < 2'000'000; ++i) {
        const double value = std::bit_cast<double>(random());
        if (!std::isnan(value)) expectAsReference(value);
    }
}

// The stored float keeps few bits, so that the file compresses: at most 15
// on the spectra's own range of magnitudes.
TEST(SpectrumFloat, KeepsFewSignificantBits) {
    std::mt19937_64 random(20260101);
    std::uniform_real_distribution<double> decades(-30, 3);
    int most = 0;
    for (int i = 0; i < 200'000; ++i) {
        const double value = std::pow(10.0, decades(random));
        const SpectrumFloat stored = SpectrumFloatOf(value);
        ASSERT_TRUE(stored.exact);
        most = std::max(most, significantBits(stored.value));
    }
    EXPECT_LE(most, 15);
}

TEST(SpectrumFloat, FromTheCsvText) {
    SpectrumFloat f;
    double printed = 0;
    ASSERT_TRUE(spectra_file::SpectrumFloatOfText("1.200E-153", f, printed));
    EXPECT_EQ(printed, 1.2e-153);
    EXPECT_EQ(f.value, 0.0f);
    EXPECT_FALSE(f.exact);
    ASSERT_TRUE(spectra_file::SpectrumFloatOfText("-2.980E-20", f, printed));
    EXPECT_EQ(f.value, SpectrumFloatOf(-2.98e-20).value);
    EXPECT_TRUE(f.exact);
    ASSERT_TRUE(spectra_file::SpectrumFloatOfText("+Inf", f, printed));
    EXPECT_TRUE(f.exact);
    for (const char* bad : {"", "1.0E+00x", "abc", " 1.000E+00"}) {
        EXPECT_FALSE(spectra_file::SpectrumFloatOfText(bad, f, printed)) << bad;
    }
}

}  // namespace
