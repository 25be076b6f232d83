// Matching a line of text against a pattern of literal characters and
// conversions, as far as it matches. Used for the site settings lines and the
// command-mode record.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace station {

using ScanTarget = std::variant<double*, std::int64_t*, std::string*>;

// Matches text against pattern from the first character on and stores each
// conversion's value in the next target as soon as it is read:
//   %f    a real in decimal notation (sign, point, exponent optional), blanks before it skipped
//   %v    an integer with optional sign, blanks before it skipped
//   %0Nd  an integer with optional sign and at most N digits (N one digit)
//   %s    the text up to the first blank (at least one character)
//   ' '   one or more blanks (space, tab), or the end of the text
//   other characters must appear as written, letter case included.
// Matching stops at the first mismatch (a value that does not fit its type is
// one); what follows the pattern is ignored. Returns the number of values stored.
std::size_t ScanText(std::string_view text, std::string_view pattern, std::span<const ScanTarget> targets);

}  // namespace station
