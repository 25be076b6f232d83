/*
 * Walks a pattern and a text side by side: a pattern blank skips blanks, a literal must equal the
 * next character, and a conversion parses a value into the next target. The steps share one
 * position in the text, which moves past a number only once it has parsed. A mismatch returns the
 * count so far, so targets already filled keep their new values and later ones stay untouched.
 */
#include "station/text_scan.h"

#include <charconv>
#include <optional>

#include "raw_input/decimal_number.h"

namespace station {

namespace {

// A carriage return is no blank here, so %s would take it into its value.
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

void skipBlanks(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && isBlank(text[pos])) ++pos;
}

// An integer with optional sign and at most maxDigits digits at pos.
std::optional<std::int64_t> readInteger(std::string_view text, std::size_t& pos, std::size_t maxDigits) {
    std::size_t end = pos;
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
    const std::size_t first = end;
    while (end < text.size() && end - first < maxDigits && isDigit(text[end])) ++end;
    if (end == first) return std::nullopt;
    std::int64_t value = 0;
    // std::from_chars accepts '-' but not '+', so only a plus is stepped over.
    const std::size_t digitsFrom = text[pos] == '+' ? pos + 1 : pos;
    const auto [ptr, ec] = std::from_chars(text.data() + digitsFrom, text.data() + end, value);
    if (ec != std::errc() || ptr != text.data() + end) return std::nullopt;  // out of range
    pos = end;
    return value;
}

}  // namespace

std::size_t ScanText(std::string_view text, std::string_view pattern, std::span<const ScanTarget> targets) {
    std::size_t pos = 0;
    std::size_t stored = 0;
    for (std::size_t p = 0; p < pattern.size();) {
        const char pc = pattern[p];
        if (pc == ' ') {
            if (pos < text.size() && !isBlank(text[pos])) return stored;
            skipBlanks(text, pos);
            ++p;
            continue;
        }
        // A '%' that ends the pattern is matched as a literal.
        if (pc != '%' || p + 1 >= pattern.size()) {
            if (pos >= text.size() || text[pos] != pc) return stored;
            ++pos;
            ++p;
            continue;
        }
        if (stored >= targets.size()) return stored;
        const ScanTarget& target = targets[stored];
        const char verb = pattern[p + 1];
        if (verb == 'f') {
            // The target's type must fit the verb; otherwise the scan ends as on a mismatch.
            auto* out = std::get_if<double*>(&target);
            if (!out) return stored;
            skipBlanks(text, pos);
            const std::size_t length = raw_input::DecimalNumberLength(text.substr(pos));
            const auto value = raw_input::ParseDecimal(text.substr(pos, length));
            if (!value) return stored;
            **out = *value;
            pos += length;
            p += 2;
        } else if (verb == 'v' || verb == '0') {
            auto* out = std::get_if<std::int64_t*>(&target);
            if (!out) return stored;
            std::size_t maxDigits = std::string_view::npos;
            if (verb == '0') {
                if (p + 3 >= pattern.size() || !isDigit(pattern[p + 2]) || pattern[p + 3] != 'd') return stored;
                // The digit limit splits fields that have no separator: %02d on "1530" takes 15
                // and leaves "30" for the next conversion. A sign is not counted.
                maxDigits = static_cast<std::size_t>(pattern[p + 2] - '0');
                p += 4;
            } else {
                skipBlanks(text, pos);
                p += 2;
            }
            // Blanks are not skipped for %0Nd, so one before the number ends the scan.
            const auto value = readInteger(text, pos, maxDigits);
            if (!value) return stored;
            **out = *value;
        } else if (verb == 's') {
            auto* out = std::get_if<std::string*>(&target);
            if (!out) return stored;
            std::size_t end = pos;
            while (end < text.size() && !isBlank(text[end])) ++end;
            // Blanks before the text are not skipped, so one at this position fails.
            if (end == pos) return stored;
            **out = std::string(text.substr(pos, end - pos));
            pos = end;
            p += 2;
        } else {
            return stored;  // not a conversion this scanner knows
        }
        ++stored;
    }
    return stored;
}

}  // namespace station
