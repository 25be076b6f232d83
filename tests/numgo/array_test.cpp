#include "numgo/array.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "numgo/math.h"

namespace {

using numgo::Vector;

TEST(ElementWise, ComputesEachElementAndLeavesArgumentsUnchanged) {
    const Vector a{1, 2, 3};
    const Vector b{10, 20, 30, 40};  // longer second argument: only a's length is walked
    EXPECT_EQ(numgo::AaddNum(a, 0.5), (Vector{1.5, 2.5, 3.5}));
    EXPECT_EQ(numgo::AaddA(a, b), (Vector{11, 22, 33}));
    EXPECT_EQ(numgo::AmulA(a, b), (Vector{10, 40, 90}));
    EXPECT_EQ(numgo::AmulNum(a, -2), (Vector{-2, -4, -6}));
    EXPECT_EQ(numgo::AdivNum(a, 4), (Vector{0.25, 0.5, 0.75}));
    EXPECT_EQ(numgo::ExpNegArr(Vector{0, 1}), (Vector{1, std::exp(-1.0)}));
    EXPECT_EQ(numgo::CopyArr(a), a);
    EXPECT_EQ(a, (Vector{1, 2, 3}));
    EXPECT_EQ(b, (Vector{10, 20, 30, 40}));
}

TEST(ElementWise, EmptyArraysGiveEmptyResults) {
    const Vector empty;
    EXPECT_TRUE(numgo::AaddNum(empty, 1).empty());
    EXPECT_TRUE(numgo::AaddA(empty, empty).empty());
    EXPECT_TRUE(numgo::AmulA(empty, empty).empty());
    EXPECT_TRUE(numgo::AmulNum(empty, 2).empty());
    EXPECT_TRUE(numgo::AdivNum(empty, 2).empty());
    EXPECT_TRUE(numgo::ExpNegArr(empty).empty());
    EXPECT_TRUE(numgo::CopyArr(empty).empty());
}

TEST(ElementWise, DivisionByZeroFollowsIeee) {
    const Vector r = numgo::AdivNum(Vector{1, -1, 0}, 0);
    EXPECT_EQ(r[0], std::numeric_limits<double>::infinity());
    EXPECT_EQ(r[1], -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(r[2]));
}

TEST(Copy2dArr, DeepCopiesRowsOfAnyLength) {
    const numgo::Table src{{1, 2, 3}, {}};
    numgo::Table copy = numgo::Copy2dArr(src);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[0].size(), 3u);
    EXPECT_EQ(copy[1].size(), 0u);
    copy[0][0] = 99;
    EXPECT_EQ(src[0][0], 1);
}

TEST(Constructors, BuildTheWavelengthGridAndFilledArrays) {
    const Vector grid = numgo::Array(280, 4000, 1);
    ASSERT_EQ(grid.size(), 3721u);
    EXPECT_EQ(grid.front(), 280);
    EXPECT_EQ(grid[220], 500);
    EXPECT_EQ(grid.back(), 4000);
    EXPECT_TRUE(numgo::Array(1, 0, 1).empty());

    EXPECT_EQ(numgo::ArrayOf(-1, 3), (Vector{-1, -1, -1}));
    EXPECT_TRUE(numgo::ArrayOf(1, 0).empty());

    const numgo::Table m = numgo::Mat(2, 3, 0.5);
    EXPECT_EQ(m, (numgo::Table{{0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}}));

    const numgo::Table one = numgo::Atm(Vector{4, 5});
    EXPECT_EQ(one, (numgo::Table{{4, 5}}));
}

TEST(Deg2Rad, MultipliesByPiBeforeDividing) {
    const double pi = 3.141592653589793;
    for (double deg : {90.0, 1.0, 0.1, -37.5, 359.999, 1e-9}) {
        const double expected = (pi * deg) / 180;
        EXPECT_EQ(numgo::Deg2Rad(deg), expected) << deg;
    }
}

}  // namespace
