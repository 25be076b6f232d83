#include "outputs/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace outputs {

namespace {

// "NaN", "+Inf", "-Inf"; empty for a finite value.
std::string_view nonFinite(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
    return {};
}

// "%.3E" of a finite value into buf (at least 16 characters: "-1.234E+100");
// returns the end. to_chars writes the exponent as printf does (sign, at
// least two digits) with a small e.
char* e3(char* buf, char* last, double value) {
    char* const end = std::to_chars(buf, last, value, std::chars_format::scientific, 3).ptr;
    for (char* c = end - 1; c > buf; --c) {
        if (*c == 'e') {
            *c = 'E';
            break;
        }
    }
    return end;
}

}  // namespace

std::string FormatFixed(double value, int decimals) {
    if (const auto text = nonFinite(value); !text.empty()) return std::string(text);
    // 1e308 with 6 decimals needs 316 characters.
    char buf[400];
    char* end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals).ptr;
    return std::string(buf, static_cast<std::size_t>(end - buf));
}

std::string FormatE3(double value) {
    std::string out;
    AppendE3(out, value);
    return out;
}

void AppendE3(std::string& out, double value) {
    if (const auto text = nonFinite(value); !text.empty()) {
        out += text;
        return;
    }
    char buf[32];
    out.append(buf, static_cast<std::size_t>(e3(buf, buf + sizeof buf, value) - buf));
}

std::string FormatZeroFilled(std::int64_t value, int width) {
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(value));
    return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace outputs
