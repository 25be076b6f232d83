// Closure of the Langley calibration with the simulator, in process: rows
// simulated with known factors (langley_cases.h) are turned into Langley
// points and half-day regressions, whose factors must give the known ones
// back, and a broken-cloud morning must be refused. The recovered factors
// are printed for the closing figures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "langley_calibration.h"
#include "langley_cases.h"
#include "langley_point.h"
#include "reference_data/reference_data.h"
#include "support/demo_reference_tables.h"

namespace {

using namespace langleycases;

class LangleyClosure : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::DemoReferenceTables(kSite.Latitude, kSite.Longitude); }

    // The half-days of the rows as the instrument with the true calibration
    // would log them (relative current noise with a fixed seed), calibrated
    // by the tool's regressions. The calibration the tool reads only lends
    // the ADC conversion and temperature law: its factors do not matter.
    static std::vector<langley::HalfDay> calibrate(const std::vector<Truth>& truth, double noise) {
        const auto cal = trueCalibration();
        std::mt19937_64 rng(11);
        std::vector<langley::LangleyPoint> points;
        for (const auto& t : truth) {
            auto simulated = varometsim::SimulateRow(t, testsupport::DemoRowContext(cal, kSite).row);
            if (auto* e = std::get_if<records::Error>(&simulated)) {
                ADD_FAILURE() << e->text;
                return {};
            }
            auto& row = std::get<varometsim::SimulatedRow>(simulated);
            if (noise > 0) varometsim::AddRelativeNoise(row.currents, noise, rng);
            row.raw.Channel_Voltage = varometsim::VoltagesFromCurrents(row.currents, cal, instrument::DescribeInstrument(cal.SerialNumber));
            auto point = langley::LangleyPointOf(row.raw, testsupport::DemoRowContext(cal, kSite).row, langley::AirMassRange{});
            if (auto* e = std::get_if<records::Error>(&point)) {
                ADD_FAILURE() << e->text;
                return {};
            }
            if (auto& p = std::get<std::optional<langley::LangleyPoint>>(point)) points.push_back(*p);
        }
        auto roles = langley::ChannelRolesOf(testsupport::DemoRowContext(cal, kSite).row);
        EXPECT_TRUE(std::holds_alternative<langley::ChannelRoles>(roles));
        return langley::CalibrateHalfDays(points, std::get<langley::ChannelRoles>(roles), {});
    }

    static void print(const std::string& title, const std::vector<langley::HalfDay>& days) {
        const auto truth = trueCalibration().CalibrationFactors;
        std::printf("%s\n", title.c_str());
        for (const auto& d : days) {
            std::printf("  %s: water column found %.3f cm\n", d.morning ? "morning" : "afternoon", d.waterColumn);
            for (const auto& c : d.channels) {
                if (c.x.empty()) {
                    std::printf("  %s %4.0f nm  true %.4f  rejected: %s\n", d.morning ? "morning  " : "afternoon",
                                c.wavelength, truth[c.channel], c.reason.c_str());
                    continue;
                }
                std::printf("  %s %4.0f nm  true %.4f  recovered %.6f +- %.6f  error %+.3f %%  %zu/%zu  %s\n",
                            d.morning ? "morning  " : "afternoon", c.wavelength, truth[c.channel], c.factor,
                            c.uncertainty, (c.factor / truth[c.channel] - 1) * 100, c.used, c.x.size(),
                            c.accepted ? "accepted" : ("rejected: " + c.reason).c_str());
            }
        }
    }
};

// Without noise every half-day is accepted and recovers the factors within
// 0.3 %; with 0.1 % current noise within 0.5 %. The humid days (2 and 4 cm)
// check the water absorbed in the 880 nm channel's band, which left alone
// biases that factor by almost 2 %, and the water-vapour channel's band law
// taken at the half-day's column (taken at 1 cm it biased the 940 nm factor
// by +0.4 % at 2 cm and +2.3 % at 4 cm).
TEST_F(LangleyClosure, ClearStableDayRecoversTheFactors) {
    struct Case {
        const char* name;
        double water, noise, tolerance;
    };
    const Case cases[] = {{"without noise", 0.3, 0, 0.003},
                          {"with 0.1 % current noise", 0.3, 0.001, 0.005},
                          {"2 cm of water, without noise", 2, 0, 0.003},
                          {"4 cm of water, without noise", 4, 0, 0.003}};
    const auto truth = trueCalibration().CalibrationFactors;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rows = clearDay();
        for (auto& t : rows) t.water = c.water;
        const auto days = calibrate(rows, c.noise);
        print(std::string("Langley closure, clear stable day, ") + c.name, days);
        ASSERT_EQ(days.size(), 2u) << "a morning and an afternoon";
        EXPECT_TRUE(days[0].morning);
        EXPECT_FALSE(days[1].morning);
        for (const auto& d : days) {
            for (const auto& ch : d.channels) {
                SCOPED_TRACE(std::to_string(ch.wavelength) + " nm, " + (d.morning ? "morning" : "afternoon"));
                EXPECT_TRUE(ch.accepted) << ch.reason;
                EXPECT_GE(ch.used, 60u) << "about 90 one-minute rows between air masses 2 and 6";
                EXPECT_LE(std::abs(ch.factor / truth[ch.channel] - 1), c.tolerance) << ch.factor;
            }
        }
    }
}

// Clouds crossing the sun all morning: every channel of the morning is
// refused by the objective criteria; the clear afternoon still counts.
TEST_F(LangleyClosure, BrokenCloudMorningIsRefused) {
    const auto days = calibrate(brokenCloudMorning(), 0);
    print("Langley closure, broken-cloud morning", days);
    ASSERT_EQ(days.size(), 2u);
    for (const auto& ch : days[0].channels) {
        EXPECT_FALSE(ch.accepted) << ch.wavelength << " nm, factor " << ch.factor;
        EXPECT_FALSE(ch.reason.empty());
    }
    for (const auto& ch : days[1].channels) EXPECT_TRUE(ch.accepted) << ch.wavelength << " nm: " << ch.reason;
}

// Reported for the closing note, not asserted: a steady aerosol increase
// keeps the points on a line, so the objective criteria accept the morning
// with a biased factor, which the history's deviation column shows.
TEST_F(LangleyClosure, RisingAerosolMorningBiasIsReported) {
    const auto days = calibrate(risingAerosolDay(), 0);
    print("Langley closure, AOD(500) rising by 0.01 over the morning", days);
    ASSERT_EQ(days.size(), 2u);
}

}  // namespace
