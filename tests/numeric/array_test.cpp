#include "numeric/array.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "numeric/math.h"

namespace {

using numeric::Vector;

TEST(ElementWise, ComputesEachElementAndLeavesArgumentsUnchanged) {
    const Vector a{1, 2, 3};
    EXPECT_EQ(numeric::AmulNum(a, -2), (Vector{-2, -4, -6}));
    EXPECT_EQ(numeric::AdivNum(a, 4), (Vector{0.25, 0.5, 0.75}));
    EXPECT_EQ(a, (Vector{1, 2, 3}));
}

TEST(ElementWise, EmptyArraysGiveEmptyResults) {
    const Vector empty;
    EXPECT_TRUE(numeric::AmulNum(empty, 2).empty());
    EXPECT_TRUE(numeric::AdivNum(empty, 2).empty());
}

TEST(ElementWise, DivisionByZeroFollowsIeee) {
    const Vector r = numeric::AdivNum(Vector{1, -1, 0}, 0);
    EXPECT_EQ(r[0], std::numeric_limits<double>::infinity());
    EXPECT_EQ(r[1], -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(r[2]));
}

TEST(Copy2dArr, DeepCopiesRowsOfAnyLength) {
    const numeric::Table src{{1, 2, 3}, {}};
    numeric::Table copy = numeric::Copy2dArr(src);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[0].size(), 3u);
    EXPECT_EQ(copy[1].size(), 0u);
    copy[0][0] = 99;
    EXPECT_EQ(src[0][0], 1);
}

TEST(Constructors, BuildTheWavelengthGridAndFilledArrays) {
    const Vector grid = numeric::Array(280, 4000, 1);
    ASSERT_EQ(grid.size(), 3721u);
    EXPECT_EQ(grid.front(), 280);
    EXPECT_EQ(grid[220], 500);
    EXPECT_EQ(grid.back(), 4000);
    EXPECT_TRUE(numeric::Array(1, 0, 1).empty());

    EXPECT_EQ(numeric::ArrayOf(-1, 3), (Vector{-1, -1, -1}));
    EXPECT_TRUE(numeric::ArrayOf(1, 0).empty());

    const numeric::Table m = numeric::Mat(2, 3, 0.5);
    EXPECT_EQ(m, (numeric::Table{{0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}}));
}

TEST(Deg2Rad, MultipliesByPiBeforeDividing) {
    const double pi = 3.141592653589793;
    for (double deg : {90.0, 1.0, 0.1, -37.5, 359.999, 1e-9}) {
        const double expected = (pi * deg) / 180;
        EXPECT_EQ(numeric::Deg2Rad(deg), expected) << deg;
    }
}

}  // namespace
