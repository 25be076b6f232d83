#include "run_schedule.h"

#include <gtest/gtest.h>

namespace reprocess {
namespace {

// The days after the last calibration share one station holding weeks of
// rows; interpolated days are one station each.
TEST(RunSchedule, LargestFirstKeepsTheOrderOfEqualSizes) {
    EXPECT_EQ(LargestFirst({700, 170, 2550, 700, 0}), (std::vector<std::size_t>{2, 0, 3, 1, 4}));
    EXPECT_TRUE(LargestFirst({}).empty());
}

TEST(RunSchedule, ThreadsFollowTheShareOfTheRows) {
    const struct {
        std::size_t rows, total;
        unsigned jobs, threads;
    } cases[] = {
        {30000, 30000, 8, 8},  // one station: every core
        {2550, 30000, 8, 1},   // under one core's share: one
        {15000, 30000, 8, 4},  // half the rows, half the cores
        {29999, 30000, 8, 7},  // rounded down, the rest for the others
        {0, 30000, 8, 1},      // an empty station still runs
        {0, 0, 8, 1},
        {500, 1000, 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThreadsOfShare(c.rows, c.total, c.jobs), c.threads) << c.rows << " of " << c.total << " on " << c.jobs;
}

}  // namespace
}  // namespace reprocess
