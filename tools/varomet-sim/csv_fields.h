// The fields of one line of the simulator's CSV inputs (truth and spectrum
// files): comma-separated, blanks and a trailing carriage return trimmed.
#pragma once

#include <string_view>
#include <vector>

namespace varometsim {

// Removes leading and trailing blanks (and a trailing '\r').
std::string_view TrimField(std::string_view s);

// The trimmed fields of a line, split at every comma.
std::vector<std::string_view> SplitFields(std::string_view line);

// The whole field as a number (from_chars: no blanks, no leading '+').
bool ParseNumber(std::string_view text, double& value);

}  // namespace varometsim
