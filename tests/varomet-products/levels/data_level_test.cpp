// The data levels: their names, and the level and calibration a day of a
// reprocessed folder reaches from the records of its raw files.
#include "levels/data_level.h"

#include <gtest/gtest.h>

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
