// The plausibility test of a raw row: bounds, substitution and marking.
#include <gtest/gtest.h>

#include <cmath>

#include "raw_input/raw_validation.h"

namespace {

using raw_input::RawDataValidation;

// The voltages are plausible, so the outcome depends on the three arguments alone unless a test
// changes the voltages afterwards.
records::RawData directRow(double pressure, double tin, double tout) {
    records::RawData row;
    row.Pressure = pressure;
    row.Internal_Temperature = tin;
    row.External_Temperature = tout;
    row.Channel_Voltage = {10, 20, 30, 40, 50, 60};
    return row;
}

TEST(RawDataValidation, BoundsOfPressureAndTemperatures) {
    struct Case {
        double pressure, tin, tout;
        bool implausible;
    };
    // The pressure bounds are excluded, so 30 and 110 fail while 30.001 and 109.999 pass. The
    // temperature bounds are included, so -49 and 65 pass. NaN passes as well, because each
    // ordered comparison with it is false.
    const Case cases[] = {
        {30, 20, 20, true},       {110, 20, 20, true},      {30.001, 20, 20, false}, {109.999, 20, 20, false},
        {85, -49, 20, false},     {85, 65, 20, false},      {85, -49.001, 20, true}, {85, 65.001, 20, true},
        {85, 20, -49, false},     {85, 20, 65, false},      {85, 20, -49.5, true},   {85, 20, 65.5, true},
        {NAN, 20, 20, false},     {85, NAN, NAN, false},
    };
    for (const auto& c : cases) {
        auto row = directRow(c.pressure, c.tin, c.tout);
        // The function changes the row in place and returns true when it marked it, so the result
        // and the row are checked together.
        EXPECT_EQ(RawDataValidation(row, records::InstrumentKind::Direct), c.implausible) << c.pressure << " " << c.tin << " " << c.tout;
        if (c.implausible) {
            EXPECT_EQ(row.Pressure, -1);
            EXPECT_EQ(row.Internal_Temperature, -1);
            EXPECT_EQ(row.External_Temperature, -1);
            // One bad value overwrites all the voltages with -1; the list keeps its length.
            EXPECT_EQ(row.Channel_Voltage, std::vector<double>(6, -1));
        } else {
            EXPECT_EQ(row.Channel_Voltage, (std::vector<double>{10, 20, 30, 40, 50, 60}));
        }
    }
}

TEST(RawDataValidation, AVoltageOutsideTheLoggersRangeMarksTheWholeRow) {
    // -1: an empty field; 100 V is ten times the widest logger input (1e30 mV would pass for a bright sky).
    for (const double v : {-1.0, -1e-9, 100000.001, 1e30, 1.7e308}) {
        auto row = directRow(85, 20, 20);
        row.Channel_Voltage[3] = v;
        EXPECT_TRUE(RawDataValidation(row, records::InstrumentKind::Direct)) << v;
        EXPECT_EQ(row.Channel_Voltage, std::vector<double>(6, -1)) << v;
    }
    auto full = directRow(85, 20, 20);
    // The upper bound is included: 100000 mV passes, 100000.001 mV does not.
    full.Channel_Voltage[3] = 100000;
    EXPECT_FALSE(RawDataValidation(full, records::InstrumentKind::Direct));
    auto nanRow = directRow(85, 20, 20);
    nanRow.Channel_Voltage[0] = NAN;
    EXPECT_FALSE(RawDataValidation(nanRow, records::InstrumentKind::Direct));
}

TEST(RawDataValidation, MissingInternalTemperatureTakesAmbientPlusTheInstrumentsExcess) {
    // An inside temperature of exactly 0 counts as missing. The substitute is 20 + 1.5092 =
    // 21.5092 for the direct kind and 20 + 1.9925 = 21.9925 for the global one.
    auto direct = directRow(85, 0, 20);
    EXPECT_FALSE(RawDataValidation(direct, records::InstrumentKind::Direct));
    EXPECT_EQ(direct.Internal_Temperature, 20 + 1.5092);

    auto global = directRow(85, 0, 20);
    global.Channel_Voltage.assign(9, 100);
    EXPECT_FALSE(RawDataValidation(global, records::InstrumentKind::Global));
    EXPECT_EQ(global.Internal_Temperature, 20 + 1.9925);

    auto implausible = directRow(20, 0, 20);  // the marking overrides the substitution
    EXPECT_TRUE(RawDataValidation(implausible, records::InstrumentKind::Direct));
    EXPECT_EQ(implausible.Internal_Temperature, -1);
}

// The kind decides the inside excess, not the number of voltages the row holds.
TEST(RawDataValidation, InsideExcessFollowsTheLayoutsKind) {
    // Six voltages would suggest a direct row, yet the excess of the global kind is expected.
    auto sixOfGlobal = directRow(85, 0, 20);
    EXPECT_FALSE(RawDataValidation(sixOfGlobal, records::InstrumentKind::Global));
    EXPECT_EQ(sixOfGlobal.Internal_Temperature, 20 + 1.9925);
}

// The batch's check runs the test to its fixed point: an inside temperature
// substituted above 65 degC marks the row, which the test alone does not.
TEST(CheckRawRow, SubstitutedInsideTemperatureIsTestedLikeAReadOne) {
    struct Case {
        double tin, tout;
        bool implausible;
        double insideAfter;
    };
    // The bound lies between the second and third case: 64 + 1.5092 = 65.5092 is marked, 63.4 +
    // 1.5092 = 64.9092 is kept. With an inside temperature of 30 that was read, nothing is
    // substituted, so 64 outside is harmless.
    const Case cases[] = {
        {0, 20, false, 20 + 1.5092},
        {0, 64, true, -1},       // 64 + 1.5092 passes 65
        {0, 63.4, false, 63.4 + 1.5092},
        {30, 64, false, 30},
        {0, -1.5092, false, 0},  // the substitute reads 0 again and is substituted again
        {20, 20, false, 20},
    };
    for (const auto& c : cases) {
        auto alone = directRow(85, c.tin, c.tout);
        // A single run substitutes after testing the bounds. For 0 and 64 it leaves 65.5092
        // unmarked, and only the second run below catches it.
        RawDataValidation(alone, records::InstrumentKind::Direct);
        const auto checked = raw_input::CheckRawRow(directRow(85, c.tin, c.tout), records::InstrumentKind::Direct);
        EXPECT_EQ(checked.implausible, c.implausible) << c.tin << " " << c.tout;
        EXPECT_EQ(checked.row.Internal_Temperature, c.insideAfter) << c.tin << " " << c.tout;
        // The same as the test run twice.
        auto twice = alone;
        // This call changes the row, so it must come before the comparison of the inside
        // temperature that follows.
        EXPECT_EQ(RawDataValidation(twice, records::InstrumentKind::Direct), checked.implausible);
        EXPECT_EQ(twice.Internal_Temperature, checked.row.Internal_Temperature);
    }
}

TEST(RawDataValidation, SecondCallGivesTheSameOutcome) {
    // The three rows cover a substituted, a low-pressure and a too warm case. A marked row stays
    // marked because its pressure of -1 is again below the bound, and 21.5092 is no longer 0, so
    // nothing is added twice.
    for (auto row : {directRow(85, 0, 20), directRow(20, 20, 20), directRow(85, 30, 99)}) {
        const bool first = RawDataValidation(row, records::InstrumentKind::Direct);
        const auto after = row;
        EXPECT_EQ(RawDataValidation(row, records::InstrumentKind::Direct), first);
        EXPECT_EQ(row.Internal_Temperature, after.Internal_Temperature);
        EXPECT_EQ(row.Channel_Voltage, after.Channel_Voltage);
    }
}

}  // namespace
