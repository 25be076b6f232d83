// Closure of the simulator and quillon end to end: the simulator writes a
// station folder (site settings in batch mode, the calibration, the
// demonstration atmParam.data and the raw data file of rows simulated with a
// known atmosphere, closure_cases.h), the built quillon processes it in batch
// mode, and the daily summary's AOD at 500 nm, ozone, water vapour and DNI
// must match the truth.
//
// The summary rounds: DNI and water to 0.01 (W/m2, mm), AOD to four
// significant digits, ozone to whole DU. Each tolerance below is the goal
// plus half a unit of the written last digit; for ozone, whose truth here is
// a whole number of DU, a retrieved error within 3 DU rounds to one within
// 3 DU, so the goal stays as it is. Why ozone is asserted only at the
// climatology is explained in closure_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "closure_cases.h"
#include "e2e/installation.h"
#include "forward_simulation.h"
#include "raw_file_writer.h"
#include "reference_data/reference_data.h"
#include "support/demo_reference_tables.h"

namespace {

using namespace closure;

// A station folder with quillon and one simulated day, and the truth of its rows.
struct SimulatedStation {
    e2e::Installation install;
    std::vector<Truth> truth;
    std::vector<double> broadband;  // W/m2, the simulated beam's 280-4000 nm integral

    SimulatedStation(const std::vector<Truth>& rows, double noise)
        : install(0, {{"VMET_Calibration_SN120.json", calibrationJson(directCalibration())}}, siteSettings()),
          truth(rows) {
        const auto cal = directCalibration();
        std::mt19937_64 rng(7);
        std::vector<records::RawData> raw;
        for (const auto& t : rows) {
            auto simulated = varometsim::SimulateRow(t, testsupport::DemoRowContext(cal, kSite).row);
            if (auto* e = std::get_if<records::Error>(&simulated)) {
                ADD_FAILURE() << e->text;
                return;
            }
            auto& row = std::get<varometsim::SimulatedRow>(simulated);
            EXPECT_TRUE(row.sunlit);
            if (noise > 0) varometsim::AddRelativeNoise(row.currents, noise, rng);
            row.raw.Channel_Voltage = varometsim::VoltagesFromCurrents(row.currents, cal, instrument::DescribeInstrument(cal.SerialNumber));
            raw.push_back(row.raw);
            broadband.push_back(row.broadband);
        }
        const auto fault = varometsim::WriteRawDataFiles(install.folder, instrument::DescribeInstrument(cal.SerialNumber), raw);
        EXPECT_FALSE(fault.has_value()) << fault->text;
    }

    // Retrieved minus true values from the daily summary, row by row.
    Errors errors() const {
        Errors e;
        const auto table = testsupport::Lines(install.Read("Processed Data/Direct/daily summary files/"
                                                   "2021-06-15_VMET_Data_SN120.csv"));
        EXPECT_EQ(table.size(), truth.size() + 1) << "a header and one row per simulated row";
        if (table.size() != truth.size() + 1) return e;
        std::map<std::string, std::size_t> column;
        const auto header = testsupport::Fields(table[0]);
        for (std::size_t c = 0; c < header.size(); ++c) column[header[c]] = c;
        for (const char* name : {"Time stamp", "Elevation (deg)", "DNI (W/m2)", "O3 (DU)", "H2O (mm)", "AOD 500 nm"}) {
            EXPECT_TRUE(column.count(name)) << name;
            if (!column.count(name)) return e;
        }
        for (std::size_t r = 0; r < truth.size(); ++r) {
            const auto row = testsupport::Fields(table[r + 1]);
            EXPECT_EQ(row.at(column["Time stamp"]), truth[r].timestamp.Format());
            const auto value = [&](const char* name) { return std::stod(row.at(column[name])); };
            e.elevation.push_back(value("Elevation (deg)"));
            e.aod.push_back(value("AOD 500 nm") - truth[r].aod500);
            e.ozone.push_back(value("O3 (DU)") - truth[r].ozone);
            e.water.push_back(value("H2O (mm)") - truth[r].water * 10);
            e.dni.push_back((value("DNI (W/m2)") / broadband[r] - 1) * 100);
        }
        return e;
    }
};

// Half a unit in the last written digit.
constexpr double kAodRounding = 0.00005;  // four significant digits of a value below 1
constexpr double kWaterRounding = 0.005;  // mm
constexpr double kDniRounding = 0.005;    // W/m2; relative to the smallest simulated DNI below

class ClosureThroughQuillon : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::DemoReferenceTables(kSite.Latitude, kSite.Longitude); }
};

// Three stations processed at once: the full range without noise, the
// climatological ozone without noise, and the full range with 0.2 % current
// noise (the photodiode, amplifier and ADC noise of a well-behaved
// instrument; reported, not asserted).
TEST_F(ClosureThroughQuillon, RetrievedSummaryMatchesTheTruth) {
    const SimulatedStation clear(closureRows(), 0);
    const SimulatedStation climatology(climatologyRows(), 0);
    const SimulatedStation noisy(closureRows(), 0.002);
    const auto runs = e2e::runAll({&clear.install, &climatology.install, &noisy.install});
    for (const auto& run : runs) {
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_TRUE(testsupport::LoggerMessages(run.output).empty()) << run.output;
    }

    const auto e = clear.errors();
    ASSERT_EQ(e.aod.size(), clear.truth.size());
    report("quillon closure without noise", e);
    EXPECT_LE(*std::min_element(e.elevation.begin(), e.elevation.end()), 15.5);
    EXPECT_GE(*std::max_element(e.elevation.begin(), e.elevation.end()), 70);
    const double dniRoundingPercent =
        kDniRounding / *std::min_element(clear.broadband.begin(), clear.broadband.end()) * 100;
    for (std::size_t i = 0; i < e.aod.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i) + ", elevation " + std::to_string(e.elevation[i]));
        EXPECT_LE(std::abs(e.aod[i]), 0.005 + kAodRounding);
        EXPECT_LE(std::abs(e.water[i]), 0.5 + kWaterRounding);
        EXPECT_LE(std::abs(e.dni[i]), 0.5 + dniRoundingPercent);
    }

    const auto o = climatology.errors();
    ASSERT_EQ(o.ozone.size(), climatology.truth.size());
    report("quillon closure at the climatological ozone, water 0.3-1.5 cm, without noise", o);
    for (std::size_t i = 0; i < o.ozone.size(); ++i) {
        EXPECT_LE(std::abs(o.ozone[i]), 3) << "row " << i << ", elevation " << o.elevation[i];
    }

    const auto n = noisy.errors();
    EXPECT_EQ(n.aod.size(), noisy.truth.size());
    report("quillon closure with 0.2 % current noise", n);
}

}  // namespace
