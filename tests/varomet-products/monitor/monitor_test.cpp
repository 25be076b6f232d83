// The calibration monitor: the air-mass signature of a factor error in a
// day's AOD, and the days it keeps out of level 2.0.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "monitor/day_estimate.h"
#include "monitor/monitor_file.h"
#include "monitor/monitor_series.h"

namespace {

// One-minute rows from 06:00 to 18:00 of a day whose factors are off by
// error: every AOD takes ln(1 + error) / m, plus 0.001 / m of current noise
// (0.1 %); an Angstrom law with AOD(500) aod500. cloudFrom..cloudTo (minutes
// after 06:00) add cloud optical depth that changes every minute.
std::vector<monitor::MonitorRow> day(double error, double aod500, unsigned seed, int cloudFrom = 0, int cloudTo = 0) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0, 0.001);
    std::uniform_real_distribution<double> cloud(0.02, 0.3);
    const double nm[] = {368, 412, 500, 675, 862, 1024};
    std::vector<monitor::MonitorRow> rows;
    for (int minute = 0; minute <= 720; ++minute) {
        const double elevation = 75 * std::sin(M_PI * minute / 720);
        if (elevation <= 2) continue;
        monitor::MonitorRow r;
        r.utcSeconds = 1.6e9 + 60.0 * minute;
        r.airMass = 1 / std::sin(elevation * M_PI / 180);
        const double extra = minute >= cloudFrom && minute < cloudTo ? cloud(rng) : 0;
        for (std::size_t w = 0; w < 6; ++w)
            r.aod[w] = aod500 * std::pow(nm[w] / 500, -1.3) + std::log1p(error) / r.airMass + noise(rng) / r.airMass + extra;
        rows.push_back(r);
    }
    return rows;
}

}  // namespace

// The estimate recovers the error at every wavelength within 0.1 %, through
// an hour of broken cloud, and its uncertainty covers it; days that cannot
// tell are refused.
TEST(MonitorDayEstimate, RecoversTheFactorErrorOfAClearDay) {
    const struct {
        double error, aod500;
        int cloudFrom, cloudTo;
    } cases[] = {{0, 0.03, 0, 0}, {-0.015, 0.1, 0, 0}, {0.02, 0.05, 200, 260}, {0.005, 0.3, 500, 530}};
    unsigned seed = 1;
    for (const auto& c : cases) {
        const auto e = monitor::EstimateDay(day(c.error, c.aod500, seed++, c.cloudFrom, c.cloudTo));
        ASSERT_TRUE(e.has_value()) << c.error;
        EXPECT_GT(e->rows, 500u);
        for (std::size_t w = 0; w < monitor::kWavelengths; ++w) {
            EXPECT_NEAR(e->change[w], c.error, 0.001) << c.error << " " << w;
            EXPECT_LE(std::abs(e->change[w] - c.error), 3 * e->uncertainty[w]) << c.error << " " << w;
            EXPECT_GE(e->uncertainty[w], monitor::kMinEstimateUncertainty);
        }
    }
    // Cloud all day: not steady. Forty minutes of rows: too few.
    EXPECT_FALSE(monitor::EstimateDay(day(0, 0.05, 9, 0, 721)).has_value());
    auto rows = day(0, 0.05, 10);
    rows.resize(40);
    EXPECT_FALSE(monitor::EstimateDay(rows).has_value());
}

namespace {

monitor::DayEstimate estimate(double change) {
    monitor::DayEstimate e;
    e.rows = 600;
    e.change.fill(change);
    e.uncertainty.fill(0.001);
    return e;
}

std::string date(int d) { return d < 9 ? "2021-06-0" + std::to_string(d + 1) : "2021-06-" + std::to_string(d + 1); }

}  // namespace

// A 1.5 % step on day 20 (of 30), days 17-19 cloudy: the days before stay,
// the step is named between the clear days around it, the cloudy days between are unplaced, and they and the
// days after are beyond a declared 0.3 %. A new calibration from day 25 on starts
// a series of its own.
TEST(MonitorSeries, FindsAStepAndKeepsTheDaysItCannotPlaceOut) {
    std::vector<monitor::MonitorDayInput> days;
    for (int d = 0; d < 30; ++d) {
        monitor::MonitorDayInput in;
        in.date = date(d);
        in.calibration = d < 25 ? "a.json|b.json;" : "c.json|;";
        in.declared = 0.003;
        if (d < 17 || d > 19) in.estimate = estimate(d < 20 || d >= 25 ? 0.0005 * ((d % 3) - 1) : 0.015);
        days.push_back(in);
    }
    const auto series = monitor::MonitorSeries(days);
    ASSERT_EQ(series.size(), 30u);
    for (int d = 0; d < 30; ++d) {
        const auto& s = series[d];
        const bool expectOff = d >= 17 && d < 25;
        EXPECT_EQ(s.off, expectOff) << d;
        EXPECT_EQ(s.unplaced, d >= 17 && d <= 19) << d;
        EXPECT_EQ(s.beyondDeclared, expectOff) << d;
        EXPECT_EQ(s.change.empty(), d != 20) << d << s.change;
        EXPECT_EQ(monitor::CalibrationNote(s, 0.003).empty(), !expectOff) << d;
    }
    EXPECT_EQ(series[20].change, "a step of +1.50 % in the calibration between 2021-06-17 and 2021-06-21");
    EXPECT_NEAR(series[22].running->change[monitor::kMonitor500], 0.015, 1e-12);
    EXPECT_NE(monitor::MonitorText(series[22]).find("+1.50 % +- 0.05 % over 6 clear days"), std::string::npos)
        << monitor::MonitorText(series[22]);

    // The station file: a header and one line per day.
    const std::string text = monitor::MonitorFileText(series);
    EXPECT_EQ(text.rfind("Date,Clear rows,Day 368 nm (%),", 0), 0u);
    EXPECT_NE(text.find("\n2021-06-19,0" + std::string(12, ',') + ",0.7750,"), std::string::npos);
    EXPECT_NE(text.find(",unplaced beyond declared,\n"), std::string::npos);
    EXPECT_NE(text.find(",off beyond declared,a step of +1.50 % in the calibration between"), std::string::npos);
}

// A step inside an interpolation: the days drift off on both sides (the
// line between the calibrations misses the step by w D before it and
// (1 - w) D after), so the change from within to off names the drift's
// crossing of the limit, and the step itself is named where the days
// before and after it differ most.
TEST(MonitorSeries, NamesAStepBetweenTwoOffStretches) {
    std::vector<monitor::MonitorDayInput> days;
    for (int d = 0; d < 20; ++d) {
        monitor::MonitorDayInput in;
        in.date = date(d);
        in.declared = 0.003;
        const double w = d / 20.0;
        in.estimate = estimate(d < 10 ? -0.015 * w : 0.015 * (1 - w));
        days.push_back(in);
    }
    const auto series = monitor::MonitorSeries(days);
    // The days' own estimates: -0.525, -0.6, -0.675 % before, +0.75, +0.675, +0.6 % after.
    EXPECT_EQ(series[10].change, "a step of +1.27 % in the calibration between 2021-06-10 and 2021-06-11");
    EXPECT_EQ(series[6].change, "a change of the calibration between 2021-06-06 (the last clear day within 0.4 %) and "
                                "2021-06-07");
    for (int d = 0; d < 20; ++d) EXPECT_EQ(series[d].off, d >= 6 && d <= 14) << d;
}
