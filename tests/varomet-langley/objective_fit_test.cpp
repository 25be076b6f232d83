// The objective regression of Harrison and Michalsky (1994): what it keeps,
// what it removes, and when it refuses a half-day.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "objective_fit.h"

namespace {

// 40 points on y = 0.1 - 0.05 x over x = 2 ... 5.9, plus a small
// deterministic ripple of the given amplitude (a stand-in for noise).
struct Points {
    std::vector<double> x, y;
};

Points line(double ripple) {
    Points p;
    for (int i = 0; i < 40; ++i) {
        const double x = 2 + 0.1 * i;
        p.x.push_back(x);
        p.y.push_back(0.1 - 0.05 * x + ripple * std::sin(1.7 * i));
    }
    return p;
}

TEST(ObjectiveLangleyFit, KeepsRemovesAndRefuses) {
    struct Case {
        const char* name;
        Points points;
        std::vector<int> dips;  // points pushed 0.05 below the line (a cloud)
        bool accepted;
        std::size_t used;
    };
    const Case cases[] = {
        {"exact line", line(0), {}, true, 40},
        {"scatter below the limit is kept whole", line(0.004), {}, true, 40},
        {"a few cloudy points are removed", line(0.001), {5, 17, 30}, true, 37},
        {"scatter above the limit everywhere is refused", line(0.02), {}, false, 0},
        {"clouds on most points are refused", line(0.001),
         {0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, 17, 18, 19, 21, 22, 23, 25, 26, 27, 29, 30, 31, 33, 34, 35},
         false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Points p = c.points;
        for (int i : c.dips) p.y[static_cast<std::size_t>(i)] -= 0.05 * (1 + 0.3 * (i % 3));
        const auto fit = langley::ObjectiveLangleyFit(p.x, p.y);
        EXPECT_EQ(fit.accepted, c.accepted) << fit.reason;
        if (!c.accepted) {
            EXPECT_FALSE(fit.reason.empty());
            continue;
        }
        EXPECT_EQ(fit.line.points, c.used);
        for (int i : c.dips) EXPECT_FALSE(fit.used[static_cast<std::size_t>(i)]) << "point " << i;
        EXPECT_NEAR(fit.line.intercept, 0.1, 0.002);
        EXPECT_NEAR(fit.line.slope, -0.05, 0.001);
    }
}

TEST(FitLine, InterceptUncertaintyFollowsTheScatter) {
    // Residuals +-e alternating: residual std e * sqrt(n / (n - 2)) for a
    // symmetric design; the intercept's standard error grows with it.
    std::vector<double> x, y;
    for (int i = 0; i < 10; ++i) {
        x.push_back(i);
        y.push_back(1 + 2.0 * i + (i % 2 ? 0.01 : -0.01));
    }
    const auto fit = langley::FitLine(x, y);
    EXPECT_EQ(fit.points, 10u);
    EXPECT_NEAR(fit.slope, 2, 0.002);
    EXPECT_GT(fit.interceptSigma, 0.003);
    EXPECT_LT(fit.interceptSigma, 0.02);
}

}  // namespace
