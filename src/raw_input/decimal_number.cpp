/*
 * Measures how much of a text is a plain decimal real and converts a text that is one from end to
 * end. The scan alone decides what is accepted and strtod only computes the value, so spellings
 * strtod would also take, such as "inf", "0x10" or leading blanks, are refused before it runs.
 */
#include "raw_input/decimal_number.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace raw_input {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t digitRun(std::string_view text, std::size_t pos) {
    std::size_t n = 0;
    while (pos + n < text.size() && isDigit(text[pos + n])) ++n;
    return n;
}

}  // namespace

std::size_t DecimalNumberLength(std::string_view text) {
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    const std::size_t whole = digitRun(text, pos);
    pos += whole;
    std::size_t fraction = 0;
    if (pos < text.size() && text[pos] == '.') {
        fraction = digitRun(text, pos + 1);
        // Digits on one side of the point are enough: "5." and ".5" pass, a lone "." does not.
        if (whole == 0 && fraction == 0) return 0;
        pos += 1 + fraction;
    }
    if (whole == 0 && fraction == 0) return 0;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        std::size_t exp = pos + 1;
        if (exp < text.size() && (text[exp] == '+' || text[exp] == '-')) ++exp;
        const std::size_t digits = digitRun(text, exp);
        // The marker counts only with digits behind it: "2e+" gives length 1, "2e+3" gives 4.
        if (digits > 0) pos = exp + digits;
    }
    return pos;
}

std::optional<double> ParseDecimal(std::string_view text) {
    if (text.empty() || DecimalNumberLength(text) != text.size()) return std::nullopt;
    // strtod rounds correctly; the program never changes the "C" locale, so the
    // decimal point is '.'.
    const std::string copy(text);
    const double value = std::strtod(copy.c_str(), nullptr);
    // The scan has refused the word "inf", so infinity here means overflow, as for "1e999".
    if (std::isinf(value)) return std::nullopt;
    return value;
}

}  // namespace raw_input
