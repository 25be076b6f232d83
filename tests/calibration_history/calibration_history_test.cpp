// The calibration history: the index of a station's dated calibrations, the
// calibration of a day (in force, interpolated, refused bracket) with its
// uncertainty, and the daily record that carries it to the products.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calibration_history/calibration_index.h"
#include "calibration_history/daily_calibration.h"
#include "calibration_history/daily_calibration_file.h"
#include "calibration_history/printable_name.h"

namespace ch = calibration_history;

namespace {

ch::DayNumber day(const char* text) { return std::get<ch::DayNumber>(ch::ParseDay(text)); }

ch::DatedCalibration dated(const char* date, bool accepted, std::vector<double> factors, double u) {
    ch::DatedCalibration c;
    c.day = day(date);
    c.file = std::string("cal_") + date + ".json";
    c.accepted = accepted;
    c.uncertainty.assign(factors.size(), u);
    c.calibration.SerialNumber = 120;
    c.calibration.CalibrationFactors = std::move(factors);
    return c;
}

}  // namespace

TEST(CalibrationIndex, ReadsDatesStatusAndUncertaintiesInDateOrder) {
    const std::string text =
        "Date,File,Status,Uncertainty (%)\r\n"
        "2022-01-01,b.json,provisional,0.3 0.4\r\n"
        "\r\n"
        "2021-01-01,a.json,accepted,\r\n";
    auto parsed = ch::ParseIndex(text, "index.csv", 2);
    ASSERT_TRUE(std::holds_alternative<std::vector<ch::DatedCalibration>>(parsed)) << std::get<records::Error>(parsed).text;
    const auto& entries = std::get<std::vector<ch::DatedCalibration>>(parsed);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(ch::DayText(entries[0].day), "2021-01-01");
    EXPECT_TRUE(entries[0].accepted);
    EXPECT_EQ(entries[0].uncertainty, std::vector<double>(2, ch::kDefaultCalibrationUncertainty));
    EXPECT_EQ(entries[1].file, "b.json");
    EXPECT_FALSE(entries[1].accepted);
    EXPECT_DOUBLE_EQ(entries[1].uncertainty[1], 0.004);
}

TEST(CalibrationIndex, RefusesMalformedLinesNamingFileAndLine) {
    const std::string header = "Date,File,Status,Uncertainty (%)\n";
    const struct {
        std::string text, expected;
    } cases[] = {
        {"Date,File,Status\n", "index.csv: line 1: the header must be"},
        {header + "2021-02-30,a.json,accepted,\n", "index.csv: line 2: not a date"},
        {header + "2021-01-01,a.json,maybe,\n", "index.csv: line 2: the status must be"},
        {header + "2021-01-01,../a.json,accepted,\n", "index.csv: line 2: the file must be a name"},
        {header + "2021-01-01,a.json,accepted,0.1 0.2 0.3\n", "index.csv: line 2: 3 uncertainties for 2 channels"},
        {header + "2021-01-01,a.json,accepted,-1\n", "index.csv: line 2: the uncertainty must be"},
        {header + "2021-01-01,a.json,accepted,1e300\n", "index.csv: line 2: the uncertainty must be numbers from 0 to 100"},
        {header + "2021-01-01,a.json,accepted,0.5 nan\n", "index.csv: line 2: the uncertainty must be"},
        // Names and fields are quoted escaped: a terminal never gets the raw bytes.
        {header + "2021-01-01,\x1b]0;owned\x07.json,accepted,\n",
         "index.csv: line 2: the file name \"\\x1B]0;owned\\x07.json\" holds control characters"},
        {header + "2021-01-01,a.json,\x1b[2J,\n", "index.csv: line 2: the status must be \"accepted\" or \"provisional\", "
                                                 "not \"\\x1B[2J\""},
        {header + "2021-01-01,a.json,accepted\n", "index.csv: line 2: expected 4 fields"},
        {header + "2021-01-01,a.json,accepted,\n2021-01-01,b.json,accepted,\n", "index.csv: two calibrations dated 2021-01-01"},
        {"", "index.csv: line 1: the file is empty"},
    };
    for (const auto& c : cases) {
        auto parsed = ch::ParseIndex(c.text, "index.csv", 2);
        ASSERT_TRUE(std::holds_alternative<records::Error>(parsed)) << c.text;
        EXPECT_EQ(std::get<records::Error>(parsed).text.rfind(c.expected, 0), 0u) << std::get<records::Error>(parsed).text;
    }
}

// A history of an accepted calibration, a provisional one, an accepted one
// 1 % higher 200 days on, and one 5 % higher still (beyond the agreement
// limit) another 100 days on.
TEST(CalibrationOfDay, InForceInterpolatedOrRefusedBracket) {
    const std::vector<ch::DatedCalibration> history{
        dated("2021-01-01", true, {1.0, 2.0}, 0.005),
        dated("2021-03-01", false, {1.1, 2.2}, 0.005),
        dated("2021-07-20", true, {1.01, 2.02}, 0.003),
        dated("2021-10-28", true, {1.0605, 2.121}, 0.003),
    };
    // Before any calibration: none.
    EXPECT_EQ(CalibrationOfDay(history, day("2020-12-31")).basis, ch::Basis::None);

    // On the first calibration's day: interpolated with weight 0, its own factors and uncertainty.
    auto first = CalibrationOfDay(history, day("2021-01-01"));
    EXPECT_EQ(first.basis, ch::Basis::Interpolated);
    EXPECT_EQ(first.calibration.CalibrationFactors, (std::vector<double>{1.0, 2.0}));
    EXPECT_NEAR(first.uncertainty[0], 0.005, 1e-15);

    // Half-way (day 100 of 200): the provisional calibration in force is
    // passed over; factor 1.005, and the uncertainty adds the
    // interpolation's own term 2 w (1 - w) |D| / sqrt(3) at w = 1/2.
    auto mid = CalibrationOfDay(history, day("2021-04-11"));
    ASSERT_EQ(mid.basis, ch::Basis::Interpolated);
    EXPECT_EQ(*mid.inForce, 1u);
    EXPECT_EQ(*mid.before, 0u);
    EXPECT_EQ(*mid.after, 2u);
    EXPECT_DOUBLE_EQ(mid.weight, 0.5);
    EXPECT_NEAR(mid.calibration.CalibrationFactors[0], 1.005, 1e-15);
    EXPECT_NEAR(mid.calibration.CalibrationFactors[1], 2.01, 1e-15);
    const double expected = std::sqrt(std::pow(0.5 * 0.005, 2) + std::pow(0.5 * 0.003, 2) + std::pow(0.5 * 0.01 / std::sqrt(3.0), 2));
    EXPECT_NEAR(mid.uncertainty[0], expected, 1e-12);
    EXPECT_EQ(mid.calibration.Date.Month(), 4);
    EXPECT_EQ(mid.calibration.Date.Day(), 11);

    // Between two accepted calibrations 5 % apart: the one in force, no level 2.0.
    auto refused = CalibrationOfDay(history, day("2021-09-01"));
    EXPECT_EQ(refused.basis, ch::Basis::Disagreeing);
    EXPECT_EQ(refused.calibration.CalibrationFactors, (std::vector<double>{1.01, 2.02}));
    EXPECT_NEAR(refused.largestChange, 0.05, 1e-12);
    EXPECT_NE(ch::BasisText(refused).find("differ by 5.00 %"), std::string::npos);

    // After the last: in force, its uncertainty grown by the assumed drift over its age (one year).
    auto late = CalibrationOfDay(history, day("2022-10-28"));
    EXPECT_EQ(late.basis, ch::Basis::InForce);
    EXPECT_EQ(late.calibration.CalibrationFactors, (std::vector<double>{1.0605, 2.121}));
    EXPECT_NEAR(late.uncertainty[1], std::hypot(0.003, ch::kAssumedDriftPerYear * 365 / 365.25), 1e-12);
}

TEST(DailyCalibrationRecord, ReadsBackWhatItWritesAndLaterRunsReplaceTheirFiles) {
    ch::DayRecord a{"2021-03-10", "2021-03-10, \"b\"_VMET_Raw_Data_SN120.csv", 12, 3, 1, "a.json", "b.json", 0.25,
                    "interpolated", true, {0.85, 1.0000000000000002}, {0.005, 0.0061234}};
    ch::DayRecord b{"2021-03-09", "2021-03-09_VMET_Raw_Data_SN120.csv", 5, 0, 0, "a.json", "", 0,
                    "in force", false, {0.8, 1.1}, {0.01, 0.01}};
    const std::string text = ch::DailyCalibrationText({a, b}, 2);
    auto parsed = ch::ParseDailyCalibration(text, "record.csv");
    ASSERT_TRUE(std::holds_alternative<std::vector<ch::DayRecord>>(parsed)) << std::get<records::Error>(parsed).text;
    const auto& back = std::get<std::vector<ch::DayRecord>>(parsed);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].date, "2021-03-09");  // date order
    EXPECT_EQ(back[1].rawFile, a.rawFile);
    EXPECT_EQ(back[1].repeated, 3u);
    EXPECT_EQ(back[1].conflicting, 1u);
    EXPECT_EQ(back[1].after, "b.json");
    EXPECT_TRUE(back[1].level2);
    EXPECT_FALSE(back[0].level2);
    EXPECT_EQ(back[1].factors, a.factors);  // exact: shortest round-trip decimals
    EXPECT_NEAR(back[1].uncertainty[1], 0.0061234, 5e-7);  // written to 0.0001 %

    ch::DayRecord sameDay = b;
    sameDay.rawFile = "other.csv";
    sameDay.uncertainty = {0.02, 0.005};
    EXPECT_EQ(ch::CalibrationUncertaintyOfDay({b, sameDay}, "2021-03-09"), (std::vector<double>{0.02, 0.01}));
    EXPECT_FALSE(ch::CalibrationUncertaintyOfDay({b, sameDay}, "2021-03-11").has_value());

    ch::DayRecord again = b;
    again.basis = "interpolated";
    again.level2 = true;
    const auto merged = ch::MergeDayRecords(back, {again});
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_TRUE(merged[0].level2);
    // A remade day keeps only its new records: one of another raw file that
    // day (a name its files no longer go by) would still weigh in its budget.
    const auto remade = ch::MergeDayRecords({b, sameDay}, {again});
    ASSERT_EQ(remade.size(), 1u);
    EXPECT_EQ(remade[0].rawFile, again.rawFile);

    auto bad = ch::ParseDailyCalibration(text.substr(0, text.find('\n') + 1) + "2021-03-10,x.csv,1,0,0,a,,,in force,perhaps,1,1,1,1\n",
                                         "record.csv");
    ASSERT_TRUE(std::holds_alternative<records::Error>(bad));
    EXPECT_EQ(std::get<records::Error>(bad).text, "record.csv: line 2: Level 2.0 must be yes or no");
}

TEST(PrintableName, EscapesWhatATerminalWouldActOnAndKeepsTheRest) {
    const struct {
        std::string name, printed;
    } cases[] = {
        {"a.json", "a.json"},
        {"kalibrierung_\xc3\xbc.json", "kalibrierung_\xc3\xbc.json"},  // well-formed UTF-8 stays
        {"a\x1b[31mb", "a\\x1B[31mb"},
        {"\x7f\t\n", "\\x7F\\x09\\x0A"},
        {"c1\xc2\x9b" "x", "c1\\xC2\\x9Bx"},    // U+009B, the one-character CSI
        {"bad\xff\xc3", "bad\\xFF\\xC3"},       // not UTF-8; a sequence cut short
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},    // a surrogate
        {"back\\slash", "back\\x5Cslash"},
    };
    for (const auto& c : cases) EXPECT_EQ(ch::PrintableName(c.name), c.printed) << c.printed;
}
