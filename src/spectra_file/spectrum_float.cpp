#include "spectra_file/spectrum_float.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "outputs/number_format.h"

namespace spectra_file {

namespace {

// The powers of ten that doubles hold exactly (Clinger 1990's fast path).
constexpr std::array<double, 23> kExactPowers{1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Distance from a rounding tie (in units of the fourth digit) below which
// the scaled value's error, at most a few times 1e-12, could decide the digit.
constexpr double kTieMargin = 1e-9;

// 10^k for |k| <= 330, each the double nearest to it (strtod's), made once.
double powerOfTen(int k) {
    static const std::array<double, 661> table = [] {
        std::array<double, 661> powers{};
        for (int i = -330; i <= 330; ++i) {
            const std::string text = "1e" + std::to_string(i);
            powers[static_cast<std::size_t>(i + 330)] = std::strtod(text.c_str(), nullptr);
        }
        return powers;
    }();
    return table[static_cast<std::size_t>(k + 330)];
}

bool printsBack(float value, std::string_view text) {
    return !std::isnan(value) && outputs::FormatE3(static_cast<double>(value)) == text;
}

// The reference: the text, then strtod.
SpectrumFloat byText(double value) {
    std::string text;
    outputs::AppendE3(text, value);
    const float f = static_cast<float>(std::strtod(text.c_str(), nullptr));
    return {f, printsBack(f, text)};
}

// The double nearest to digits * 10^exponent (digits below 10^4): exact by
// one operation when the power is exact, otherwise by from_chars.
double decimalValue(int digits, int exponent) {
    if (exponent >= 0 && exponent <= 22) return digits * kExactPowers[static_cast<std::size_t>(exponent)];
    if (exponent < 0 && exponent >= -22) return digits / kExactPowers[static_cast<std::size_t>(-exponent)];
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%de%d", digits, exponent);
    double parsed = 0;
    std::from_chars(text, text + length, parsed);
    return parsed;
}

}  // namespace

SpectrumFloat SpectrumFloatOf(double value) {
    if (value == 0) return {static_cast<float>(value), true};  // "0.000E+00", "-0.000E+00"
    const double a = std::fabs(value);
    // The binary exponent from the bits: 2047 (not finite) and 0 (subnormal)
    // fall outside the fast range below.
    const int e2 = static_cast<int>((std::bit_cast<std::uint64_t>(a) >> 52) & 0x7FF) - 1023;
    if (e2 < -1000 || e2 > 1000) return byText(value);
    // floor(e2 * log10(2)) (Ryu's 78913 / 2^18, exact for |e2| < 1650):
    // floor(log10 a) is this or one more.
    int e = (e2 * 78913) >> 18;
    double x = a * powerOfTen(3 - e);
    if (x >= 10000) {
        ++e;
        x = a * powerOfTen(3 - e);
    }
    if (x < 999) return byText(value);  // never: e is floor(log10 a) or one less
    // x is a in units of the fourth significant digit, within a few parts in
    // 1e16; %.3E rounds it to the nearest integer, ties to even.
    const int whole = static_cast<int>(x);
    const double fraction = x - whole;
    if (std::fabs(fraction - 0.5) < kTieMargin) return byText(value);
    int digits = whole + (fraction > 0.5 ? 1 : 0);
    if (digits == 10000) {  // 9.9996E+00 prints 1.000E+01
        digits = 1000;
        ++e;
    }
    const double printed = decimalValue(digits, e - 3);
    const float f = static_cast<float>(value < 0 ? -printed : printed);
    // A normal float holds 7 digits: it prints the same 4 digits back. A
    // subnormal, zero or infinite one may not.
    if (std::isnormal(f)) return {f, true};
    return byText(value);
}

bool SpectrumFloatOfText(std::string_view text, SpectrumFloat& out, double& printed) {
    // strtod would skip leading blanks; quillon writes none.
    if (text.empty() || text.size() > 32 || text[0] == ' ' || text[0] == '\t') return false;
    char buffer[33];
    text.copy(buffer, text.size());
    buffer[text.size()] = '\0';
    char* end = nullptr;
    printed = std::strtod(buffer, &end);
    if (end != buffer + text.size()) return false;
    out.value = static_cast<float>(printed);
    out.exact = printsBack(out.value, text);
    return true;
}

}  // namespace spectra_file
