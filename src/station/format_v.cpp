/*
 * Lays out a double's shortest round-trip digits by hand: std::to_chars supplies them in
 * scientific form, the text is split into sign, digits and exponent, and the exponent picks the
 * layout. NaN and infinities return first, since their text has no 'e' to split at.
 */
#include "station/format_v.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace station {

std::string FormatV(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";

    // Shortest round-trip digits in scientific form, e.g. "-1.2345e+08".
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const std::size_t e = text.find('e');
    std::string_view mantissa = text.substr(0, e);
    std::string sign;
    if (mantissa.front() == '-') {
        sign = "-";
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (const char c : mantissa) {
        if (c != '.') digits += c;
    }
    // atoi takes the leading '+' of "+08", which std::from_chars would reject.
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());

    if (exponent < -4 || exponent >= 6) {
        std::string out = sign + digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        const int magnitude = std::abs(exponent);
        out += exponent < 0 ? "e-" : "e+";
        if (magnitude < 10) out += '0';
        return out + std::to_string(magnitude);
    }
    // 0.015 has digits "15" and exponent -2, so one zero goes between the point and the digits.
    if (exponent < 0) return sign + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    // Digits "12" with exponent 3 need four whole places, so two zeros are appended: 1200.
    if (digits.size() <= whole) return sign + digits + std::string(whole - digits.size(), '0');
    return sign + digits.substr(0, whole) + "." + digits.substr(whole);
}

}  // namespace station
