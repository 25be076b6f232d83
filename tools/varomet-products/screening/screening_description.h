// What the screening says about itself in the products: the quality flags:
// bit values and CF flag meanings (in bit order, kFlagMeanings), and the
// tests with the limits they apply, as one text for the flags' comment.
// The writers copy these texts; what they say is defined here, beside the
// tests and their limits.
#pragma once

#include <string>
#include <vector>

namespace screening {

// The CF flag_masks of the quality flags: each bit's value, in bit order.
std::vector<int> FlagMasks();

// The CF flag_meanings: the bits' names, space-separated, in bit order.
std::string FlagMeanings();

// The tests and the limits they apply, for the direct or the global
// instrument; it ends "0 = screened."
std::string ScreeningComment(bool direct);

}  // namespace screening
