/*
 * Splits a line into views of the caller's text, which must outlive them, and parses numbers
 * strictly.
 */
#include "csv_fields.h"

#include <charconv>

namespace varometsim {

std::string_view TrimField(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const auto comma = line.find(',');
        fields.push_back(TrimField(line.substr(0, comma)));
        // The last field ends here, so "a,,b" gives three fields and an empty line one empty
        // field.
        if (comma == std::string_view::npos) return fields;
        line.remove_prefix(comma + 1);
    }
}

bool ParseNumber(std::string_view text, double& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12x" is refused, though value is already 12 by then.
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace varometsim
