// Numbers as quillon writes them ("%.2f", "%.3E", ...), read without locale.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace reading {

inline std::optional<double> ParseNumber(std::string_view text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace reading
