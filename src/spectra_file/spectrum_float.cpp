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

// 10^k for |k| <= 330, each the double nearest to it (strtod's), made once
// when the program starts (a constant after that).
std::array<double, 661> makePowersOfTen() {
    std::array<double, 661> powers{};
    for (int i = -330; i <= 330; ++i) {
        const std::string text = "1e" + std::to_string(i);
        powers[static_cast<std::size_t>(i + 330)] = std::strtod(text.c_str(), nullptr);
    }
    return powers;
}

const std::array<double, 661> kPowersOfTen = makePowersOfTen();

inline double powerOfTen(int k) { return kPowersOfTen[static_cast<std::size_t>(k + 330)]; }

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
inline double decimalValue(int digits, int exponent) {
    if (exponent >= 0 && exponent <= 22) return digits * kExactPowers[static_cast<std::size_t>(exponent)];
    if (exponent < 0 && exponent >= -22) return digits / kExactPowers[static_cast<std::size_t>(-exponent)];
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%de%d", digits, exponent);
    double parsed = 0;
    std::from_chars(text, text + length, parsed);
    return parsed;
}

// The four digits that "%.3E" prints for a > 0 (finite, not subnormal) and
// the decimal exponent of the first: a prints as digits * 10^(exponent - 3).
// False where the fast path cannot decide (near a tie, outside its range).
inline bool fourDigits(double a, int& digits, int& exponent) {
    // The binary exponent from the bits: 2047 (not finite) and 0 (subnormal)
    // fall outside the fast range below.
    const int e2 = static_cast<int>((std::bit_cast<std::uint64_t>(a) >> 52) & 0x7FF) - 1023;
    if (e2 < -1000 || e2 > 1000) return false;
    // floor(e2 * log10(2)) (Ryu's 78913 / 2^18, exact for |e2| < 1650):
    // floor(log10 a) is this or one more.
    int e = (e2 * 78913) >> 18;
    double x = a * powerOfTen(3 - e);
    if (x >= 10000) {
        ++e;
        x = a * powerOfTen(3 - e);
    }
    if (x < 999) return false;  // never: e is floor(log10 a) or one less
    // x is a in units of the fourth significant digit, within a few parts in
    // 1e16; %.3E rounds it to the nearest integer, ties to even.
    const int whole = static_cast<int>(x);
    const double fraction = x - whole;
    if (std::fabs(fraction - 0.5) < kTieMargin) return false;
    digits = whole + (fraction > 0.5 ? 1 : 0);
    if (digits == 10000) {  // 9.9996E+00 prints 1.000E+01
        digits = 1000;
        ++e;
    }
    exponent = e;
    return true;
}

// How far inside the interval of values that print the same digits the
// stored float stays, in units of the fourth digit: far beyond the error of
// computing the interval's ends (a few parts in 1e16 of the value).
constexpr double kInside = 0.02;

// Of the doubles that print digits * 10^(exponent - 3), kInside from either
// end, the one with the fewest significant bits: the multiple of the largest
// power of two s that the interval still holds (the interval is at least s
// wide, so one lies in it). It has at most 15 significant bits, so a float
// holds it exactly where s is in float's normal range.
inline double fewestBits(int digits, int exponent) {
    const double unit = powerOfTen(exponent - 3);
    // Below 1.000E+n lie the values that print 9.999E+(n-1): the interval of
    // 1000 starts at the digit itself.
    const double lo = (digits == 1000 ? digits + kInside : digits - 0.5 + kInside) * unit;
    const double hi = (digits + 0.5 - kInside) * unit;
    // s: hi - lo with its mantissa cleared (both normal here); lo / s is
    // exact and below 2^16, and its ceiling an integer conversion.
    constexpr std::uint64_t kExponentBits = 0x7FF0000000000000;
    const double s = std::bit_cast<double>(std::bit_cast<std::uint64_t>(hi - lo) & kExponentBits);
    const double q = lo / s;
    auto k = static_cast<std::int64_t>(q);
    if (static_cast<double>(k) < q) ++k;
    return static_cast<double>(k) * s;
}

inline float nearestToPrinted(float stored) {
    if (stored == 0 || !std::isnormal(stored)) return stored;
    const double a = std::fabs(static_cast<double>(stored));
    int digits = 0, exponent = 0;
    if (!fourDigits(a, digits, exponent)) return byText(stored).value;
    const double printed = decimalValue(digits, exponent - 3);
    return static_cast<float>(stored < 0 ? -printed : printed);
}

}  // namespace

SpectrumFloat SpectrumFloatOf(double value) {
    if (value == 0) return {static_cast<float>(value), true};  // "0.000E+00", "-0.000E+00"
    int digits = 0, exponent = 0;
    if (!fourDigits(std::fabs(value), digits, exponent)) return byText(value);
    // A normal float keeps the digits; a subnormal, zero or infinite one may
    // not, and the file then holds the nearest float and the decimal.
    const double magnitude = fewestBits(digits, exponent);
    const double fewest = value < 0 ? -magnitude : magnitude;
    const float f = static_cast<float>(fewest);
    if (std::isnormal(f) && static_cast<double>(f) == fewest) return {f, true};
    return byText(value);
}

float NearestToPrinted(float stored) { return nearestToPrinted(stored); }

void NearestToPrinted(std::span<const float> stored, std::span<float> nearest) {
    for (std::size_t j = 0; j < stored.size() && j < nearest.size(); ++j) nearest[j] = nearestToPrinted(stored[j]);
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
    out.value = SpectrumFloatOf(printed).value;
    out.exact = printsBack(out.value, text);
    return true;
}

}  // namespace spectra_file
