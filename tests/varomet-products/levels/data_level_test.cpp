// The data levels: their names, and the level and calibration a day of a
// reprocessed folder reaches from the records of its raw files.
#include "levels/data_level.h"

#include <gtest/gtest.h>

#include <cmath>

#include "calibration_history/calibration_index.h"

namespace {

using levels::DataLevel;

TEST(DataLevel, ParsesTheThreeLevelsOnly) {
    struct Case {
        const char* text;
        std::optional<DataLevel> level;
    };
    const Case cases[] = {{"1.0", DataLevel::L10}, {"1", DataLevel::L10}, {"1.5", DataLevel::L15},
                          {"2.0", DataLevel::L20}, {"2", DataLevel::L20},  {"1.2", std::nullopt},
                          {"L1.5", std::nullopt},  {"", std::nullopt},     {"2.0 ", std::nullopt}};
    for (const auto& c : cases) {
        EXPECT_EQ(levels::ParseLevel(c.text), c.level) << c.text;
        if (c.level) {
            EXPECT_EQ(levels::ParseLevel(levels::LevelNumber(*c.level)), c.level) << c.text;
        }
    }
    for (DataLevel l : {DataLevel::L10, DataLevel::L15, DataLevel::L20})
        EXPECT_TRUE(levels::LevelDescription(l).starts_with("Level " + levels::LevelNumber(l) + ":"));
}

calibration_history::DayRecord record(const char* date, const char* raw, const char* calibration, const char* after,
                                      bool level2) {
    calibration_history::DayRecord r;
    r.date = date;
    r.rawFile = raw;
    r.calibration = calibration;
    r.after = after;
    r.weight = 0.25;
    r.basis = *after ? "interpolated" : "in force";
    r.level2 = level2;
    return r;
}

TEST(DataLevel, ADayReachesTwoOnlyWhenEveryRecordOfItsDateSaysSo) {
    const std::vector<calibration_history::DayRecord> records{
        record("2021-07-01", "a_SN120.csv", "a.json", "b.json", true),
        record("2021-07-02", "b_SN120.csv", "a.json", "b.json", true),
        record("2021-07-02", "c_SN120.csv", "b.json", "", false),
    };
    const auto both = levels::LevelOfDay(DataLevel::L20, "2021-07-01", records);
    EXPECT_EQ(both.level, DataLevel::L20);
    EXPECT_EQ(both.calibration, "a_SN120.csv: interpolated between a.json and b.json (weight 0.250000 of the later)");
    EXPECT_EQ(both.calibrationFiles, (std::vector<std::string>{"a.json", "b.json"}));

    const auto mixed = levels::LevelOfDay(DataLevel::L20, "2021-07-02", records);
    EXPECT_EQ(mixed.level, DataLevel::L15) << "one raw file of the date was not interpolated";
    EXPECT_EQ(mixed.calibration,
              "b_SN120.csv: interpolated between a.json and b.json (weight 0.250000 of the later); "
              "c_SN120.csv: b.json (in force)");
    EXPECT_EQ(mixed.calibrationFiles, (std::vector<std::string>{"a.json", "b.json"})) << "each file once";

    const auto none = levels::LevelOfDay(DataLevel::L20, "2021-07-03", records);
    EXPECT_EQ(none.level, DataLevel::L15) << "no record of the date";
    EXPECT_TRUE(none.calibration.empty() && none.calibrationFiles.empty());
    EXPECT_EQ(levels::LevelOfDay(DataLevel::L15, "2021-07-01", records).level, DataLevel::L15);
}

}  // namespace

namespace {

// A running estimate of e at every wavelength, its uncertainty 0.05 %.
monitor::MonitorDay monitored(double e, bool off, bool beyondDeclared) {
    monitor::MonitorDay d;
    d.date = "2021-07-01";
    monitor::DayEstimate r;
    r.rows = 7;
    r.change.fill(e);
    r.uncertainty.fill(0.0005);
    d.running = r;
    d.off = off;
    d.beyondDeclared = beyondDeclared;
    d.largest = std::abs(e);
    return d;
}

}  // namespace

// The monitor's day: a day it finds off leaves level 2.0; one beyond its
// declared uncertainty says so and carries the estimate in every channel's
// uncertainty; a day within keeps its level and only gains the text.
TEST(DataLevel, TheMonitorKeepsOffDaysOutOfTwoAndRaisesUnderDeclaredUncertainty) {
    levels::DayLevel within;
    within.level = DataLevel::L20;
    std::vector<double> u{0.003, 0.004};
    levels::ApplyMonitor(within, u, monitored(0.001, false, false), 0.004);
    EXPECT_EQ(within.level, DataLevel::L20);
    EXPECT_EQ(within.monitor.rfind("calibration monitor, factor implied by the clear days relative to the factor used, "
                                   "at 500 nm: +0.10 % +- 0.05 % over 7 clear days",
                                   0),
              0u)
        << within.monitor;
    EXPECT_TRUE(within.calibrationNote.empty());
    EXPECT_EQ(u, (std::vector<double>{0.003, 0.004}));

    levels::DayLevel off;
    off.level = DataLevel::L20;
    std::vector<double> declared{0.01, 0.01};
    levels::ApplyMonitor(off, declared, monitored(-0.02, true, true), 0.01);
    EXPECT_EQ(off.level, DataLevel::L15);
    EXPECT_NE(off.calibrationNote.find("off by up to 2.00 %"), std::string::npos) << off.calibrationNote;
    EXPECT_NE(off.calibrationNote.find("exceeds twice the declared calibration uncertainty (1.00 %)"), std::string::npos);
    EXPECT_NEAR(declared[1], std::hypot(0.01, 0.02), 1e-15);

    // Without a declared list, every channel starts from the default.
    std::vector<double> none;
    levels::ApplyMonitor(off, none, monitored(0.03, true, true), 0.01);
    ASSERT_FALSE(none.empty());
    EXPECT_NEAR(none[5], std::hypot(calibration_history::kDefaultCalibrationUncertainty, 0.03), 1e-15);
}
