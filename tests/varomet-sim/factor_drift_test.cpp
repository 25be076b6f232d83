// The simulator's ageing instrument: its calibration factors grow linearly
// with time from the first row.
#include <gtest/gtest.h>

#include "forward_simulation.h"

namespace {

TEST(DriftFactorScale, GrowsLinearlyFromTheStart) {
    using records::DateTime;
    const DateTime start = DateTime::FromFields(2021, 1, 1, 0, 0, 0);
    struct Case {
        DateTime t;
        double rate, scale;
    };
    const Case cases[] = {
        {start, 0.02, 1},
        {DateTime::FromFields(2022, 1, 1, 6, 0, 0), 0.02, 1.02},  // 365.25 days later
        {DateTime::FromFields(2021, 7, 2, 15, 0, 0), 0.02, 1.01},  // half of that
        {DateTime::FromFields(2022, 1, 1, 6, 0, 0), -0.01, 0.99},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(varometsim::DriftFactorScale(c.rate, start, c.t), c.scale, 1e-12) << c.t.Format();
    }
}

}  // namespace
