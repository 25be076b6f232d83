#include "atmTransmission/irradiance.h"

#include <gtest/gtest.h>

namespace {

using atmTransmission::calculateIrradiance;

TEST(CalculateIrradiance, TrapezoidSumsAndSinglePoints) {
    const numgo::Vector ones(3721, 1.0);
    const auto r = calculateIrradiance(ones, {{280, 1200}, {280, 4000}, {500, 500}});
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], 920);
    EXPECT_EQ(r[1], 3720);
    EXPECT_EQ(r[2], 1);

    numgo::Vector spike(3721, 0.0);
    spike[1199 - 280] = 2;  // both trapezoids around 1199 nm contribute 1
    EXPECT_EQ(calculateIrradiance(spike, {{280, 1200}})[0], 2);
    EXPECT_EQ(calculateIrradiance(spike, {{1199, 1199}})[0], 1);
    // The last grid point has no trapezoid.
    EXPECT_EQ(calculateIrradiance(ones, {{4000, 4000}})[0], 0);
}

}  // namespace
