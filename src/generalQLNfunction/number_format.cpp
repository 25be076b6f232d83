#include "generalQLNfunction/number_format.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace generalQLNfunction {

namespace {

std::optional<std::string> nonFinite(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
    return std::nullopt;
}

}  // namespace

std::string FormatFixed(double value, int decimals) {
    if (auto text = nonFinite(value)) return *text;
    // 1e308 with 6 decimals needs 316 characters.
    char buf[400];
    const int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return std::string(buf, static_cast<std::size_t>(n));
}

std::string FormatE3(double value) {
    if (auto text = nonFinite(value)) return *text;
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%.3E", value);
    return std::string(buf, static_cast<std::size_t>(n));
}

std::string FormatZeroFilled(std::int64_t value, int width) {
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(value));
    return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace generalQLNfunction
