#include "atmosphere/simplex.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using atmosphere::SimplexPoint;
using atmosphere::simplexMinimize;

constexpr std::array<SimplexPoint, 3> kStart{{{0, 0}, {1, 0}, {0, 1}}};

// Records every point the search evaluates.
struct Recorder {
    std::vector<SimplexPoint> points;
    double operator()(const SimplexPoint& p, double value) {
        points.push_back(p);
        return value;
    }
};

TEST(Simplex, FindsTheMinimumOfABowlAndStopsBelowTheTolerance) {
    const auto bowl = [](const SimplexPoint& p) { return (p.x - 1.3) * (p.x - 1.3) + 10 * (p.y - 0.2) * (p.y - 0.2); };
    const auto r = simplexMinimize(kStart, 1e-10, 500, 30, bowl);
    EXPECT_TRUE(r.reached_tolerance);
    EXPECT_LT(r.value, 1e-10);
    EXPECT_NEAR(r.best.x, 1.3, 1e-4);
    EXPECT_NEAR(r.best.y, 0.2, 1e-4);
    EXPECT_LT(r.iterations, 500u);

    // A start already below the tolerance ends at the first ordering,
    // after the three start values.
    Recorder rec;
    const auto at = simplexMinimize(kStart, 1, 500, 30, [&](const SimplexPoint& p) { return rec(p, 0.5); });
    EXPECT_TRUE(at.reached_tolerance);
    EXPECT_EQ(at.iterations, 1u);
    EXPECT_EQ(rec.points.size(), 3u);
}

// A best value that stands over four successive iterations counts once per
// further iteration; the search ends when the count reaches the limit.
TEST(Simplex, StagnationEndsTheSearch) {
    struct Case { std::int64_t limit; std::size_t iterations; };
    const Case cases[] = {{1, 4}, {30, 33}};
    for (const auto& c : cases) {
        Recorder rec;
        const auto r = simplexMinimize(kStart, 0, 500, c.limit, [&](const SimplexPoint& p) { return rec(p, 1.0); });
        EXPECT_FALSE(r.reached_tolerance);
        EXPECT_EQ(r.iterations, c.iterations) << c.limit;
        // The start values, then one reflection per iteration that did not stop.
        EXPECT_EQ(rec.points.size(), 3 + c.iterations - 1) << c.limit;
    }
}

// A reflected value equal to the best or the middle one, or NaN, leaves the
// simplex as it is: the next iteration reflects the same vertex again.
TEST(Simplex, TiedOrNaNReflectionsLeaveTheSimplex) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double reflected : {1.0, 2.0, nan}) {
        Recorder rec;
        const std::array<double, 3> start_values{1, 2, 3};
        const auto r = simplexMinimize(kStart, 0, 3, 30, [&](const SimplexPoint& p) {
            return rec(p, rec.points.size() < 3 ? start_values[rec.points.size()] : reflected);
        });
        ASSERT_EQ(rec.points.size(), 6u) << reflected;
        for (std::size_t i = 3; i < 6; ++i) {
            // Reflection of the worst vertex (0, 1) through the middle of (0, 0) and (1, 0).
            EXPECT_EQ(rec.points[i].x, 1) << reflected;
            EXPECT_EQ(rec.points[i].y, -1) << reflected;
        }
        EXPECT_EQ(r.value, 1);
        EXPECT_EQ(r.best.x, 0);
        EXPECT_EQ(r.best.y, 0);
    }
}

// Ordering ties: the first smallest value is the best, the first largest the
// worst and the highest-numbered other vertex the middle one. With three
// equal values vertex 0 is both best and worst and vertex 1 drops out, so
// the reflection mirrors vertex 0 through the middle of vertices 0 and 2.
TEST(Simplex, OrderingTakesTheFirstBestAndTheFirstWorst) {
    Recorder rec;
    simplexMinimize(kStart, 0, 1, 30, [&](const SimplexPoint& p) { return rec(p, 1.0); });
    ASSERT_EQ(rec.points.size(), 4u);
    EXPECT_EQ(rec.points[3].x, 0);
    EXPECT_EQ(rec.points[3].y, 1);
}

}  // namespace
