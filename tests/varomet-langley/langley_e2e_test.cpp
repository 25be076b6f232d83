// The built varomet-langley on a simulated station, the way a user runs it:
// it writes the history, the plots and a proposed calibration into its own
// output folder, leaves the station folder exactly as it was, and quillon
// run with the proposed calibration retrieves the true AOD(500) where the
// station's outdated calibration does not.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "calibration_history.h"
#include "calibration_history/calibration_json.h"
#include "e2e/installation.h"
#include "forward_simulation.h"
#include "langley_cases.h"
#include "raw_file_input.h"
#include "raw_file_writer.h"
#include "reference_data/reference_data.h"
#include "station/calibration_file.h"
#include "support/demo_reference_tables.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"

namespace {

using namespace langleycases;
namespace fs = std::filesystem;

// The calibration the station still holds: the factors of a year ago, 1.5 to
// 3 % off the instrument's true ones.
records::Calibration outdatedCalibration() {
    auto cal = trueCalibration();
    const double offsets[] = {-0.03, 0.02, -0.025, 0.015, 0.03, -0.02};
    for (std::size_t k = 0; k < cal.CalibrationFactors.size(); ++k) cal.CalibrationFactors[k] *= 1 + offsets[k];
    return cal;
}

// Writes the raw data file of the truth rows (instrument with the true
// factors, no noise) into folder.
void writeRawData(const fs::path& folder, const std::vector<Truth>& truth) {
    const auto cal = trueCalibration();
    std::vector<records::RawData> raw;
    for (const auto& t : truth) {
        auto simulated = varometsim::SimulateRow(t, testsupport::DemoRowContext(cal, kSite).row);
        ASSERT_TRUE(std::holds_alternative<varometsim::SimulatedRow>(simulated));
        auto& row = std::get<varometsim::SimulatedRow>(simulated);
        row.raw.Channel_Voltage = varometsim::VoltagesFromCurrents(row.currents, cal, instrument::DescribeInstrument(cal.SerialNumber));
        raw.push_back(row.raw);
    }
    const auto fault = varometsim::WriteRawDataFiles(folder, instrument::DescribeInstrument(cal.SerialNumber), raw);
    ASSERT_FALSE(fault.has_value()) << fault->text;
}

// Every file below folder with its content.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        files[fs::relative(e.path(), folder).string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

const char* kCalibrationName = "VMET_Calibration_SN120.json";

class LangleyProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::DemoReferenceTables(kSite.Latitude, kSite.Longitude); }

    testsupport::ScratchFolder scratch;
    fs::path station = scratch.path() / "station";
    fs::path output = scratch.path() / "calibration";

    void SetUp() override {
        fs::create_directories(station);
        fs::copy_file(testsupport::DemoReferenceData(), station / "atmParam.data");
        scratch.Write("station/user_settings.ini", siteSettings());
        scratch.Write(std::string("station/") + kCalibrationName, calibration_history::CalibrationJson(outdatedCalibration()));
    }

    testsupport::ProgramRun langley(const std::vector<std::string>& args) const {
        return testsupport::RunProgram(LANGLEY_PROGRAM, args, scratch.path());
    }
};

TEST_F(LangleyProgram, ProposedCalibrationBringsQuillonBackToTheTruth) {
    // Three clear days at two-minute steps: the least evidence a proposal takes.
    std::vector<Truth> days;
    for (int d : {15, 16, 17}) {
        for (const auto& t : clearDay(d, 2)) days.push_back(t);
    }
    writeRawData(station, days);
    const auto before = snapshot(station);
    const auto run = langley({station.string(), output.string()});
    ASSERT_EQ(run.exit_status, 0) << run.output;
    EXPECT_EQ(snapshot(station), before) << "the station folder is left as it was";
    EXPECT_NE(run.output.find("accepted in every channel         6\n"), std::string::npos) << run.output;

    // History: a header and a line per half-day and channel, all accepted.
    const auto history = testsupport::Lines(scratch.Read("calibration/calibration_history_SN120.csv"));
    ASSERT_EQ(history.size(), 1u + 6 * 6);
    for (std::size_t i = 1; i < history.size(); ++i) EXPECT_EQ(testsupport::Fields(history[i]).back(), "accepted");

    // Plots: the half-days and the six channels' factors.
    for (const char* png : {"langley_2021-06-15_morning.png", "langley_2021-06-17_afternoon.png", "factor_420nm.png",
                            "factor_940nm.png"}) {
        EXPECT_GT(fs::file_size(output / "plots" / png), 1000u) << png;
    }

    // The proposal: the true factors within 0.3 %, dated the last day used.
    auto proposed = station::ReadCalibrationFile(output / kCalibrationName);
    ASSERT_TRUE(std::holds_alternative<records::Calibration>(proposed));
    const auto& cal = std::get<records::Calibration>(proposed);
    EXPECT_EQ(cal.Date, records::DateTime::FromFields(2021, 6, 17, 0, 0, 0));
    const auto truth = trueCalibration().CalibrationFactors;
    ASSERT_EQ(cal.CalibrationFactors.size(), truth.size());
    for (std::size_t k = 0; k < truth.size(); ++k) {
        EXPECT_NEAR(cal.CalibrationFactors[k] / truth[k], 1, 0.003) << "channel " << k;
    }
    EXPECT_EQ(cal.TempCoefficients, outdatedCalibration().TempCoefficients) << "only the factors change";

    // quillon on the clear day at ten-minute steps from 07:00 to 18:00
    // (elevations above about 12 degrees), once with the proposal and once
    // with the outdated calibration.
    std::vector<Truth> day;
    for (const auto& t : clearDay()) {
        const auto minute = t.timestamp.Hour() * 60 + t.timestamp.Minute();
        if (minute >= 7 * 60 && minute <= 18 * 60 && minute % 10 == 0) day.push_back(t);
    }
    const e2e::Installation adopted(0, {{kCalibrationName, scratch.Read("calibration/VMET_Calibration_SN120.json")}},
                                    siteSettings());
    const e2e::Installation outdated(0, {{kCalibrationName, calibration_history::CalibrationJson(outdatedCalibration())}},
                                     siteSettings());
    writeRawData(adopted.folder, day);
    writeRawData(outdated.folder, day);
    for (const auto& r : e2e::runAll({&adopted, &outdated})) ASSERT_TRUE(testsupport::LoggerMessages(r.output).empty()) << r.output;

    const auto aodErrors = [&](const e2e::Installation& install) {
        const auto table = testsupport::Lines(install.Read("Processed Data/Direct/daily summary files/"
                                                   "2021-06-15_VMET_Data_SN120.csv"));
        std::vector<double> errors;
        if (table.empty()) return errors;
        const auto header = testsupport::Fields(table[0]);
        const auto column = std::find(header.begin(), header.end(), "AOD 500 nm") - header.begin();
        for (std::size_t r = 1; r < table.size(); ++r) {
            errors.push_back(std::stod(testsupport::Fields(table[r]).at(static_cast<std::size_t>(column))) - 0.025);
        }
        return errors;
    };
    const auto good = aodErrors(adopted);
    ASSERT_EQ(good.size(), day.size());
    double worstOutdated = 0;
    for (double e : good) EXPECT_LE(std::abs(e), 0.005);
    for (double e : aodErrors(outdated)) worstOutdated = std::max(worstOutdated, std::abs(e));
    EXPECT_GT(worstOutdated, 0.005) << "the outdated calibration is visibly wrong";
}

// One clear day whose afternoon grows hazy (the demonstration station's
// kind of day): the history and plots are written, no calibration is
// proposed (an earlier proposal in the output folder is removed), and the
// console names the failed rules and what they need.
TEST_F(LangleyProgram, OneHazyDayProposesNoCalibration) {
    auto day = clearDay(15, 2);
    for (auto& t : day) {
        if (!isMorning(t)) t.aod500 = 0.025 + 0.02 * (t.timestamp.Hour() - 12.5) / 6;
    }
    writeRawData(station, day);
    scratch.Write(std::string("calibration/") + kCalibrationName, "an earlier run's proposal\n");
    const auto run = langley({station.string(), output.string(), "--no-plots"});
    EXPECT_EQ(run.exit_status, 1) << run.output;
    EXPECT_FALSE(fs::exists(output / kCalibrationName));
    EXPECT_TRUE(fs::exists(output / "calibration_history_SN120.csv"));
    for (const char* text : {"NO CALIBRATION PROPOSED", "420 nm: too little evidence: 2 accepted half-day(s) on 1 day(s)",
                             "at least 6 on 3 distinct days needed", "no calibration proposed"}) {
        EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
    }
}

TEST_F(LangleyProgram, RefusesAnOutputFolderInsideTheStation) {
    auto rows = clearDay();
    rows.resize(5);
    writeRawData(station, rows);
    const auto before = snapshot(station);
    for (const fs::path& inside : {station, station / "calibration"}) {
        const auto run = langley({station.string(), inside.string(), "--no-plots"});
        EXPECT_EQ(run.exit_status, 1) << run.output;
        EXPECT_NE(run.output.find("lies in the station folder"), std::string::npos) << run.output;
    }
    EXPECT_EQ(snapshot(station), before);
}

// A raw file that cannot be read costs its own rows: the calibration is made
// from the others and the run ends with 1. A second run into the same output
// folder while the first holds it stops in one line.
TEST_F(LangleyProgram, UnreadableRawFileIsSkippedAndOneRunWritesAtATime) {
    auto rows = clearDay();
    rows.resize(5);
    writeRawData(station, rows);
    const auto large = station / "2021-06-16_VMET_Raw_Data_SN120.csv";
    scratch.Write("station/2021-06-16_VMET_Raw_Data_SN120.csv", "");
    fs::resize_file(large, langley::kMaxRawFileBytes + 1);  // sparse: no disk taken
    const auto run = langley({station.string(), output.string(), "--no-plots"});
    EXPECT_EQ(run.exit_status, 1) << run.output;
    EXPECT_NE(run.output.find("skipped: read " + large.string()), std::string::npos) << run.output;
    EXPECT_TRUE(fs::exists(output / "calibration_history_SN120.csv"));

    fs::remove(large);
    const int fd = ::open((output / ".varomet-langley.lock").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const auto second = langley({station.string(), output.string(), "--no-plots"});
    ::close(fd);
    EXPECT_EQ(second.exit_status, 1) << second.output;
    EXPECT_NE(second.output.find("Another varomet-langley run is writing into"), std::string::npos)
        << second.output;
}

}  // namespace
