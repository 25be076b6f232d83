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
        {header + "2021-01-01,a.json,\x1b[2J,\n", "index.csv: line 2: the status must be \"accepted\", \"provisional\" "
                                                 "or \"event\", not \"\\x1B[2J\""},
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

    // Between two accepted calibrations 5 % apart: still interpolated (no
    // level 2.0); the uncertainty adds the change that the station's own
    // drift (the other pair: 1 % in 200 days) and the agreement limit do
    // not explain, as a step at an unknown day: E^2 w (1 - w).
    auto refused = CalibrationOfDay(history, day("2021-09-01"));
    EXPECT_EQ(refused.basis, ch::Basis::Disagreeing);
    EXPECT_NEAR(refused.weight, 43.0 / 100, 1e-15);
    EXPECT_NEAR(refused.calibration.CalibrationFactors[0], 1.01 + 0.0505 * 0.43, 1e-12);
    EXPECT_NEAR(refused.largestChange, 0.05, 1e-12);
    EXPECT_NE(ch::BasisText(refused).find("differ by 5.00 %): level 1.5"), std::string::npos);
    {
        const double w = 0.43, rate = 0.01 / (200 / 365.25), e = 0.05 - std::max(rate * 100 / 365.25, 0.03);
        const double shape = 2 * w * (1 - w) * 0.05 / std::sqrt(3.0);
        EXPECT_NEAR(refused.uncertainty[0],
                    std::sqrt(std::pow((1 - w) * 0.003, 2) + std::pow(w * 0.003, 2) + shape * shape + e * e * w * (1 - w)),
                    1e-12);
    }

    // After the last: in force, its uncertainty grown over its age (one
    // year) by the station's own drift rate, 1 % in 200 days.
    auto late = CalibrationOfDay(history, day("2022-10-28"));
    EXPECT_EQ(late.basis, ch::Basis::InForce);
    EXPECT_EQ(late.calibration.CalibrationFactors, (std::vector<double>{1.0605, 2.121}));
    EXPECT_NEAR(late.uncertainty[1], std::hypot(0.003, 0.01 / (200 / 365.25) * 365 / 365.25), 1e-12);
    // A history without a pair of its own assumes kAssumedDriftPerYear.
    const std::vector<ch::DatedCalibration> alone{history[0]};
    EXPECT_NEAR(CalibrationOfDay(alone, day("2022-01-01")).uncertainty[0],
                std::hypot(0.005, ch::kAssumedDriftPerYear * 365 / 365.25), 1e-12);
}

// No cliff at the agreement limit: just inside and just outside it, the
// factors are the same line and the uncertainties nearly equal.
TEST(CalibrationOfDay, NoCliffAtTheAgreementLimit) {
    for (double change : {0.0299, 0.0301}) {
        const std::vector<ch::DatedCalibration> history{dated("2021-01-01", true, {1.0}, 0.003),
                                                        dated("2022-01-01", true, {1.0 + change}, 0.003)};
        const auto mid = CalibrationOfDay(history, day("2021-07-02"));
        EXPECT_EQ(mid.basis, change < ch::kAgreementLimit ? ch::Basis::Interpolated : ch::Basis::Disagreeing);
        EXPECT_NEAR(mid.calibration.CalibrationFactors[0], 1 + change * mid.weight, 1e-12);
        EXPECT_NEAR(mid.uncertainty[0], 0.0089, 0.0002) << change;
    }
    // 6 % apart: 3 % unexplained, 1.5 % of it mid-way; 2.3 % in all.
    const std::vector<ch::DatedCalibration> far{dated("2021-01-01", true, {1.0}, 0.003),
                                                dated("2022-01-01", true, {1.06}, 0.003)};
    EXPECT_NEAR(CalibrationOfDay(far, day("2021-07-02")).uncertainty[0], 0.0230, 0.0003);
}

// Events cut the history: nothing crosses them. Calibrations on 1 April
// and 1 October, a cleaning on 1 July, a calibration on 1 August.
TEST(CalibrationOfDay, NoCalibrationCrossesAnEvent) {
    ch::DatedCalibration cleaning;
    cleaning.day = day("2021-07-01");
    cleaning.event = true;
    const std::vector<ch::DatedCalibration> history{dated("2021-04-01", true, {1.0}, 0.003), cleaning,
                                                    dated("2021-08-01", true, {1.015}, 0.003),
                                                    dated("2021-10-01", true, {1.02}, 0.003)};
    struct Case {
        const char* date;
        ch::Basis basis;
        double factor;
        const char* text;
    };
    const Case cases[] = {
        {"2021-05-01", ch::Basis::InForce, 1.0, "in force"},  // no accepted calibration after it before the event
        {"2021-06-30", ch::Basis::InForce, 1.0, "in force"},
        {"2021-07-01", ch::Basis::Following, 1.015, "following (after the event of 2021-07-01)"},
        {"2021-07-20", ch::Basis::Following, 1.015, "following (after the event of 2021-07-01)"},
        {"2021-08-01", ch::Basis::Interpolated, 1.015, "interpolated"},
        {"2021-09-01", ch::Basis::Interpolated, 1.015 + 0.005 * 31 / 61, "interpolated"},
    };
    for (const auto& c : cases) {
        const auto d = CalibrationOfDay(history, day(c.date));
        EXPECT_EQ(d.basis, c.basis) << c.date;
        EXPECT_NEAR(d.calibration.CalibrationFactors[0], c.factor, 1e-12) << c.date;
        EXPECT_EQ(ch::BasisText(d), c.text) << c.date;
    }
    // 19 days before the August calibration: its uncertainty and 19 days of drift.
    EXPECT_NEAR(CalibrationOfDay(history, day("2021-07-13")).uncertainty[0],
                std::hypot(0.003, *ch::DriftRatePerYear(history) * 19 / 365.25), 1e-12);
    // The rate comes from the August-October pair only: 0.5 % in 61 days.
    EXPECT_NEAR(*ch::DriftRatePerYear(history), (0.005 / 1.015) / (61 / 365.25), 1e-12);

    // Without the August calibration, the days after the cleaning keep the
    // April one with an unknown step added; the October one is not used.
    const std::vector<ch::DatedCalibration> noneAfter{history[0], history[1]};
    const auto across = CalibrationOfDay(noneAfter, day("2021-07-02"));
    EXPECT_EQ(across.basis, ch::Basis::AcrossEvent);
    EXPECT_EQ(ch::BasisText(across), "in force across the event of 2021-07-01");
    EXPECT_NEAR(across.uncertainty[0],
                std::hypot(std::hypot(0.003, ch::kAssumedDriftPerYear * 92 / 365.25), ch::kUnknownEventStep), 1e-12);
    // An event before any calibration changes nothing for the days before the first.
    EXPECT_EQ(ch::CalibrationOfDay({cleaning}, day("2021-07-02")).basis, ch::Basis::None);
}

TEST(CalibrationIndex, EventLinesAndNotes) {
    const std::string text =
        "Date,File,Status,Uncertainty (%),Note\n"
        "2021-01-01,a.json,accepted,0.5,pre-deployment, lab\n"
        "2021-07-01,,event,,window cleaned\n"
        "2021-07-01,b.json,accepted,0.5\n"
        "2021-09-01,,event,\n";
    auto parsed = ch::ParseIndex(text, "index.csv", 1);
    ASSERT_TRUE(std::holds_alternative<std::vector<ch::DatedCalibration>>(parsed)) << std::get<records::Error>(parsed).text;
    const auto& e = std::get<std::vector<ch::DatedCalibration>>(parsed);
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].note, "pre-deployment, lab");  // a note may hold commas
    EXPECT_TRUE(e[1].event);                       // before the calibration of its date
    EXPECT_EQ(e[1].note, "window cleaned");
    EXPECT_TRUE(e[1].uncertainty.empty());
    EXPECT_EQ(e[2].file, "b.json");
    EXPECT_TRUE(e[3].event);

    const std::string header = "Date,File,Status,Uncertainty (%),Note\n";
    const struct {
        std::string text, expected;
    } refused[] = {
        {header + "2021-07-01,a.json,event,\n", "index.csv: line 2: an event names no file and no uncertainty"},
        {header + "2021-07-01,,event,1\n", "index.csv: line 2: an event names no file and no uncertainty"},
        {header + "2021-07-01,,event,\n2021-07-01,,event,\n", "index.csv: two events dated 2021-07-01"},
        {header + "2021-07-01,,event,,\x1b[2J\n", "index.csv: line 2: the note \"\\x1B[2J\" holds control"},
        {"Date,File,Status,Uncertainty (%)\n2021-07-01,,event,,a note\n", "index.csv: line 2: expected 4 fields"},
    };
    for (const auto& c : refused) {
        auto bad = ch::ParseIndex(c.text, "index.csv", 1);
        ASSERT_TRUE(std::holds_alternative<records::Error>(bad)) << c.text;
        EXPECT_EQ(std::get<records::Error>(bad).text.rfind(c.expected, 0), 0u) << std::get<records::Error>(bad).text;
    }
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
