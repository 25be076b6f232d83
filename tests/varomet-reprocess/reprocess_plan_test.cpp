// The record of a reprocessed day: which files it names and whether it may
// reach level 2.0, for each way a day takes its calibration.
#include "reprocess_plan.h"

#include <gtest/gtest.h>

namespace ch = calibration_history;

namespace {

// An event carries only its day: the function returns before a file, acceptance or factor is set,
// so the factor passed with it is ignored.
ch::DatedCalibration dated(const char* date, double factor, bool event = false) {
    ch::DatedCalibration c;
    c.day = std::get<ch::DayNumber>(ch::ParseDay(date));
    c.event = event;
    if (event) return c;
    c.file = std::string(date) + ".json";
    c.accepted = true;
    c.uncertainty = {0.003};
    c.calibration.CalibrationFactors = {factor};
    return c;
}

}  // namespace

// A 2 % change between the bracketing calibrations still allows level 2.0, a 5 % change does not.
// An event on 1 May separates the June day from the January calibration, so December's is used
// alone; an event on 1 July cuts off December's and leaves January's. With one calibration, after
// stays empty and level 2.0 is denied.
TEST(ReprocessPlan, RecordNamesBothCalibrationsOfAnInterpolationAndLevelTwoOnlyWhenTheyAgree) {
    const struct {
        std::vector<ch::DatedCalibration> history;
        const char* day;
        const char* calibration;
        const char* after;
        bool level2;
    } cases[] = {
        {{dated("2021-01-01", 1.0), dated("2021-12-01", 1.02)}, "2021-06-01", "2021-01-01.json", "2021-12-01.json", true},
        {{dated("2021-01-01", 1.0), dated("2021-12-01", 1.05)}, "2021-06-01", "2021-01-01.json", "2021-12-01.json", false},
        {{dated("2021-01-01", 1.0), dated("2021-05-01", 0, true), dated("2021-12-01", 1.02)}, "2021-06-01",
         "2021-12-01.json", "", false},
        {{dated("2021-01-01", 1.0), dated("2021-07-01", 0, true), dated("2021-12-01", 1.02)}, "2021-06-01",
         "2021-01-01.json", "", false},
    };
    for (const auto& c : cases) {
        reprocess::PlannedFile planned;
        planned.name = "raw.csv";
        planned.day = std::get<ch::DayNumber>(ch::ParseDay(c.day));
        // The choice of calibration must be made before RecordOf, which gets it through planned,
        // and from the same history that RecordOf is given.
        planned.calibration = ch::CalibrationOfDay(c.history, planned.day);
        const auto record = reprocess::RecordOf(planned, c.history);
        EXPECT_EQ(record.calibration, c.calibration) << record.basis;
        EXPECT_EQ(record.after, c.after) << record.basis;
        EXPECT_EQ(record.level2, c.level2) << record.basis;
    }
}
