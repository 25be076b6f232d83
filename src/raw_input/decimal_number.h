// Reading reals written in ordinary decimal notation: optional sign, digits,
// optional decimal point and fraction, optional exponent. No "NaN", "Inf",
// hexadecimal or digit separators: a raw data value is a measured number.
#pragma once

#include <optional>
#include <string_view>

namespace raw_input {

// Length of the longest prefix of text that is a decimal real (0 when none).
// An exponent marker not followed by digits is not part of the number.
std::size_t DecimalNumberLength(std::string_view text);

// The value of text when the whole of it is a decimal real that fits a
// double (a value too small for a double reads as 0 or a subnormal, as
// rounding gives); nothing otherwise, also for a value too large.
std::optional<double> ParseDecimal(std::string_view text);

}  // namespace raw_input
