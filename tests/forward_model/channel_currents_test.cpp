// Channel currents, usability of a row and the detector temperature.
#include <gtest/gtest.h>

#include <cmath>

#include "forward_model/channel_currents.h"

namespace {

using namespace forward_model;

// Comparisons are exact, and floating-point results depend on the order of operations, so the
// expectation repeats the steps one by one. Seven voltages go in with a channel count of 6; the
// last, 99, must be ignored.
TEST(ChannelCurrents, DirectDividesMultipliesAddsInThisOrder) {
    const std::vector<double> v = {75, 150, 7.5, 0, -75, 1, 99};
    const auto currents = DirectChannelCurrents(v, 0.3, 0.001, 6);
    ASSERT_EQ(currents.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        const double scaled = v[i] / 75;
        const double sloped = scaled * 0.3;
        EXPECT_EQ(currents[i], sloped + 0.001) << i;
    }
    // 75 / 75 is exactly 1, which leaves the slope plus the offset.
    EXPECT_EQ(currents[0], 0.3 + 0.001);
}

// The serials sit on both sides of each change of gains. Between 1011 and 1012, for instance, only
// the fourth channel differs, 400 against 300, so its 4 V give 4 / 300.
TEST(ChannelCurrents, GlobalGainTableBySerial) {
    struct Case {
        std::int64_t serial;
        std::vector<double> gains;
    };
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
    // Nine voltages go to the seven-channel instruments too; the result takes its length from the
    // gains.
    const std::vector<double> voltages = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Left at its defaults, because the expected currents depend on voltage and gain alone.
    const records::Calibration calibration;
    for (const auto& c : cases) {
        const auto currents = ChannelCurrents(instrument::DescribeInstrument(c.serial), voltages, calibration);
        ASSERT_EQ(currents.size(), c.gains.size()) << c.serial;
        for (std::size_t i = 0; i < currents.size(); ++i) EXPECT_EQ(currents[i], voltages[i] / c.gains[i]) << c.serial;
    }
}

// Both limits are inclusive: the third current equals the threshold of 0.008, and an elevation of
// 0 still counts as up.
TEST(ChannelCurrents, UsableOnlyWithNoCurrentBelowThresholdAndTheSunUp) {
    const std::vector<double> good = {0.01, 0.02, 0.008, 0.5, 1, 2};
    EXPECT_TRUE(IsUsableRow(good, 0.008, 30));
    EXPECT_TRUE(IsUsableRow(good, 0.008, 0));
    EXPECT_FALSE(IsUsableRow(good, 0.008, -0.1));
    EXPECT_FALSE(IsUsableRow(good, 0.008, -1));  // an implausible row
    auto low = good;
    // The largest double below the threshold, so the smallest possible shortfall in one channel
    // already rejects the row.
    low[4] = std::nextafter(0.008, 0.0);
    EXPECT_FALSE(IsUsableRow(low, 0.008, 60));
    auto nan = good;
    // A NaN is not less than the threshold, since comparisons with NaN are false, so it does not
    // make the row unusable.
    nan[2] = NAN;
    EXPECT_TRUE(IsUsableRow(nan, 0.008, 60));
}

// The ordinary direct law gives 30 x 1.1 - 25 = 8. For serials 123 to 133 in the cold the result
// is the ambient temperature plus 2: 1 gives 3 and -10 gives -8, whatever the inside reading. An
// ambient of exactly 2 is back on the ordinary law, as are the neighbouring serials 122 and 134.
TEST(ChannelCurrents, DetectorTemperatureByTheInstrumentsLaw) {
    struct Case {
        std::int64_t serial;
        double inside, ambient, expected;
    };
    const Case cases[] = {
        {107, 30, 1, 30 * 1.1 - 25},  {125, 30, 1, 3},  // cold fix-up of serials 123-133
        {123, 30, -10, -8},           {133, 30, 1.5, 3.5},
        {125, 30, 2, 30 * 1.1 - 25},  {122, 30, 1, 30 * 1.1 - 25},
        {134, 30, 1, 30 * 1.1 - 25},  {1012, 31.5, 1, 6.5},  // global: inside minus reference
    };
    records::Calibration calibration;
    // Set for the global instrument too, whose expected 31.5 - 25 = 6.5 shows that the factor is
    // not applied there.
    calibration.It1CalibrationFactor = 1.1;
    calibration.ReferenceTemperature = 25;
    for (const auto& c : cases) {
        records::RawData row;
        row.Internal_Temperature = c.inside;
        row.External_Temperature = c.ambient;
        EXPECT_EQ(DetectorTemperature(instrument::DescribeInstrument(c.serial).temperatureLaw, row, calibration),
                  c.expected)
            << c.serial << " " << c.ambient;
    }
}

}  // namespace
