#include "atmosphere/golden_section.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using atmosphere::GoldenTie;
using atmosphere::goldenSectionSearch;

constexpr double ratio = 0.61803398875;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Every step moves a bound, so the interval narrows by the ratio per step and
// the search stops at the first step whose width is below 0.001.
TEST(GoldenSection, ConvergesAtTheStepTheIntervalWidthImplies) {
    struct Case { double low, high, minimum; std::int64_t last_step; };
    const Case cases[] = {
        {-5, 5, 1.3, 20},   // Angstrom exponent, narrow range
        {-5, 20, 1.3, 22},  // Angstrom exponent, wide range
        {0, 2, 0.3, 16},    // ozone column
        {-3, 6, 1.5, 19},   // water column
        {-3, 3.5, 1.5, 19},
    };
    for (const auto& c : cases) {
        const auto r = goldenSectionSearch(c.low, c.high, ratio, 200, GoldenTie::MoveLow,
                                           [&](double x) { return (x - c.minimum) * (x - c.minimum); });
        EXPECT_TRUE(r.converged);
        EXPECT_EQ(r.steps, c.last_step + 1) << c.high - c.low;
        EXPECT_NEAR((r.low + r.high) * 0.5, c.minimum, 0.001);
    }
}

TEST(GoldenSection, TieRules) {
    const auto flat = [](double) { return 1.0; };
    // Equal values keep the interval: the search runs out its limit.
    const auto keep = goldenSectionSearch(-5, 20, ratio, 100, GoldenTie::KeepInterval, flat);
    EXPECT_FALSE(keep.converged);
    EXPECT_EQ(keep.steps, 100);
    EXPECT_EQ(keep.low, -5);
    EXPECT_EQ(keep.high, 20);
    // Equal values raise the lower bound: the search converges at the top.
    const auto move = goldenSectionSearch(0, 2, ratio, 200, GoldenTie::MoveLow, flat);
    EXPECT_TRUE(move.converged);
    EXPECT_GT(move.low, 1.99);
    EXPECT_EQ(move.high, 2);
}

TEST(GoldenSection, NotANumberNeverMovesABoundAndTheLimitHolds) {
    for (auto tie : {GoldenTie::KeepInterval, GoldenTie::MoveLow}) {
        std::int64_t calls = 0;
        const auto r = goldenSectionSearch(-3, 6, ratio, 200, tie, [&](double) {
            ++calls;
            return nan;
        });
        EXPECT_FALSE(r.converged);
        EXPECT_EQ(r.low, -3);
        EXPECT_EQ(r.high, 6);
        EXPECT_EQ(calls, 400);
    }
    // NaN on one side only: still no move, since neither comparison holds.
    const auto half = goldenSectionSearch(0, 2, ratio, 200, GoldenTie::MoveLow,
                                          [](double x) { return x > 1 ? nan : 0.0; });
    EXPECT_FALSE(half.converged);
}

TEST(GoldenSection, InfinityIsAnOrdinaryLargeValue) {
    // Infinite beyond 1: the search is pushed below it and converges.
    const auto r = goldenSectionSearch(0, 2, ratio, 200, GoldenTie::KeepInterval,
                                       [](double x) { return x > 1 ? inf : std::abs(x - 0.5); });
    EXPECT_TRUE(r.converged);
    EXPECT_NEAR((r.low + r.high) * 0.5, 0.5, 0.001);
}

}  // namespace
