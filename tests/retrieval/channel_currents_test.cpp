// Channel currents, usability of a row and the detector temperature.
#include <gtest/gtest.h>

#include <cmath>

#include "retrieval/channel_currents.h"

namespace {

using namespace retrieval;

TEST(ChannelCurrents, DirectDividesMultipliesAddsInThisOrder) {
    // Seven voltages for six channels: the last one, 99, must be left out.
    const std::vector<double> v = {75, 150, 7.5, 0, -75, 1, 99};
    const auto currents = DirectChannelCurrents(v, 0.3, 0.001, 6);
    ASSERT_EQ(currents.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        // The steps are spelled out one by one because EXPECT_EQ compares exactly and
        // floating-point results depend on the order. Multiplying by 0.3 / 75, for instance, can
        // differ in the last bit.
        const double scaled = v[i] / 75;
        const double sloped = scaled * 0.3;
        EXPECT_EQ(currents[i], sloped + 0.001) << i;
    }
    EXPECT_EQ(currents[0], 0.3 + 0.001);
}

TEST(ChannelCurrents, GlobalGainTableBySerial) {
    struct Case {
        std::int64_t serial;
        std::vector<double> gains;
    };
    // The serials lie at the edges of the gain groups: 1007 is the last tested with seven channels
    // and 1008 the first with nine. 1011 and 1012 differ only in the fourth gain, 400 against 300.
    const Case cases[] = {
        {1000, {200, 200, 50, 50, 50, 50, 50}},
        {1007, {200, 200, 50, 50, 50, 50, 50}},
        {1008, {5000, 1000, 500, 500, 500, 500, 2000, 5000, 5000}},
        {1009, {3000, 500, 200, 200, 200, 200, 1000, 3000, 3000}},
        {1010, {5000, 1000, 400, 400, 400, 400, 1000, 5000, 5000}},
        {1011, {5000, 1000, 400, 400, 400, 400, 1000, 5000, 5000}},
        {1012, {5000, 1000, 400, 300, 400, 400, 1000, 5000, 5000}},
        {1021, {5000, 1000, 400, 300, 400, 400, 1000, 5000, 5000}},
    };
    // Nine voltages serve all cases; for a seven-channel serial the last two must be ignored.
    const std::vector<double> voltages = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (const auto& c : cases) {
        const auto currents = GlobalChannelCurrents(c.serial, voltages);
        ASSERT_EQ(currents.size(), c.gains.size()) << c.serial;
        EXPECT_EQ(InstrumentChannelCount(c.serial), c.gains.size()) << c.serial;
        for (std::size_t i = 0; i < currents.size(); ++i) EXPECT_EQ(currents[i], voltages[i] / c.gains[i]) << c.serial;
    }
    EXPECT_EQ(InstrumentChannelCount(107), 6u);
}

TEST(ChannelCurrents, UsableOnlyWithNoCurrentBelowThresholdAndTheSunUp) {
    const std::vector<double> good = {0.01, 0.02, 0.008, 0.5, 1, 2};
    // The third current equals the threshold, so equality counts as usable, and so does a sun
    // elevation of exactly 0.
    EXPECT_TRUE(IsUsableRow(good, 0.008, 30));
    EXPECT_TRUE(IsUsableRow(good, 0.008, 0));
    EXPECT_FALSE(IsUsableRow(good, 0.008, -0.1));
    EXPECT_FALSE(IsUsableRow(good, 0.008, -1));  // an implausible row
    auto low = good;
    // The largest double below 0.008, the smallest possible step under the threshold, already
    // rules the row out.
    low[4] = std::nextafter(0.008, 0.0);
    EXPECT_FALSE(IsUsableRow(low, 0.008, 60));
    auto nan = good;
    // NaN is not below the threshold, since that comparison is false, so it does not make the row
    // unusable.
    nan[2] = NAN;
    EXPECT_TRUE(IsUsableRow(nan, 0.008, 60));
}

TEST(ChannelCurrents, DetectorTemperature) {
    EXPECT_EQ(DirectDetectorTemperature(107, 30, 1, 1.1, 25), 30 * 1.1 - 25);
    // For serials 123 to 133 a low third argument replaces the usual 30 * 1.1 - 25 = 8 by that
    // argument plus 2: 1 gives 3, -10 gives -8 and 1.5 gives 3.5. At 2 the usual formula is back,
    // and serials 122 and 134 keep it even at 1.
    EXPECT_EQ(DirectDetectorTemperature(125, 30, 1, 1.1, 25), 3);  // cold fix-up of serials 123-133
    EXPECT_EQ(DirectDetectorTemperature(123, 30, -10, 1.1, 25), -8);
    EXPECT_EQ(DirectDetectorTemperature(133, 30, 1.5, 1.1, 25), 3.5);
    EXPECT_EQ(DirectDetectorTemperature(125, 30, 2, 1.1, 25), 30 * 1.1 - 25);
    EXPECT_EQ(DirectDetectorTemperature(122, 30, 1, 1.1, 25), 30 * 1.1 - 25);
    EXPECT_EQ(DirectDetectorTemperature(134, 30, 1, 1.1, 25), 30 * 1.1 - 25);
    EXPECT_EQ(GlobalDetectorTemperature(31.5, 25), 6.5);
}

}  // namespace
