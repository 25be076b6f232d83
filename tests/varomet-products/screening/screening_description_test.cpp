// The screening's description of itself, which the NetCDF flags copy: one
// meaning per bit in bit order, and the limits the tests apply.
#include "screening/screening_description.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>

#include <fmt/format.h>

#include "screening/cloud_screening.h"

namespace {

// Holds the flag masks, their meanings and the comment text to one another and to the screening's
// own constants, so that a change to one alone fails here.
TEST(ScreeningDescription, MasksMeaningsAndLimitsAreTheTests) {
    const auto masks = screening::FlagMasks();
    std::istringstream words(screening::FlagMeanings());
    // Splitting at whitespace means a meaning must be one unbroken word, joined by underscores; a
    // space inside one would raise the count.
    std::vector<std::string> meanings{std::istream_iterator<std::string>(words), {}};
    // Stops the test on a mismatch, since the loop indexes meanings by the masks' count.
    ASSERT_EQ(masks.size(), meanings.size());
    // Bit k belongs to word k: the third mask must be 4.
    for (std::size_t k = 0; k < masks.size(); ++k) EXPECT_EQ(masks[k], 1 << k) << meanings[k];
    EXPECT_EQ(meanings.front(), "no_spectrum");
    EXPECT_EQ(meanings.back(), "low_sun");

    const std::string direct = screening::ScreeningComment(true);
    // The limits are formatted from the constants, so a new value needs no edit here but a new
    // wording does.
    for (const std::string& limit :
         {fmt::format("air mass <= {}", screening::kMaxAirMass),
          fmt::format("at least {} screened rows per day", screening::kMinPointsPerDay),
          fmt::format("Angstrom exponent within [{}, {}]", screening::kMinPlausibleAngstrom,
                      screening::kMaxPlausibleAngstrom)})
        EXPECT_NE(direct.find(limit), std::string::npos) << limit << " in " << direct;
    EXPECT_NE(screening::ScreeningComment(false).find(
                  fmt::format("below {} degrees", screening::kMinGlobalElevationDeg)),
              std::string::npos);
    EXPECT_TRUE(direct.ends_with("0 = screened."));
}

}  // namespace
