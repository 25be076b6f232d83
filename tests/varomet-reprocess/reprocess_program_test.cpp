// The built varomet-reprocess on a small simulated station whose factors
// drift 2 % a year, the way a user runs it: two days in the archive (one
// with an older version of its raw file holding a repeated and a
// conflicting row), a calibration history of two accepted calibrations a
// year apart. The reprocessed tree gets the interpolated calibration where
// the two bracket the day, the station stays byte for byte as it was, a
// second run writes the same bytes, and varomet-products names the levels.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "file_safety/station_lock.h"
#include "support/demo_reference_data.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kBin = BIN_FOLDER;
const char* kSettings = "Altitude <3400> m\nLongitude <-155.58> degrees\nLatitude <19.54> degrees\nAutoMode <1>\n";

std::string calibration(double scale, const char* date) {
    std::ostringstream factors;
    const double base[] = {0.85, 0.93, 1.0, 1.07, 1.15, 0.9};
    for (std::size_t k = 0; k < 6; ++k) factors << (k ? ", " : "") << base[k] * scale;
    return std::string("{\"SerialNumber\": 120, \"Date\": \"") + date +
           "T00:00:00Z\", \"AdcSlope\": 1.02, \"AdcIntercept\": 0.001, \"It1CalibrationFactor\": 1, "
           "\"ReferenceTemperature\": 25, \"TempCoefficients\": [0.02, 0.01, 0.01, 0.01, 0.02, 0.05], "
           "\"CalibrationFactors\": [" + factors.str() + "]}\n";
}

std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (e.is_directory()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        files[fs::relative(e.path(), folder).string()] =
            std::to_string(static_cast<int>(e.symlink_status().permissions())) + ":" +
            std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// The column of a CSV text's rows under header.
std::vector<std::string> column(const std::string& text, const std::string& header) {
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    std::size_t index = 0;
    {
        std::istringstream fields(line);
        std::string f;
        while (std::getline(fields, f, ',') && f != header) ++index;
    }
    std::vector<std::string> out;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string f;
        for (std::size_t i = 0; i <= index && std::getline(fields, f, ','); ++i) {}
        out.push_back(f);
    }
    return out;
}

const char* kDayA = "2021-07-02_VMET_Raw_Data_SN120.csv";  // bracketed by the two calibrations
const char* kDayB = "2022-01-10_VMET_Raw_Data_SN120.csv";  // after the last one

class ReprocessProgram : public ::testing::Test {
protected:
    testsupport::ScratchFolder scratch;
    fs::path station = scratch.path() / "station";

    void SetUp() override {
        fs::create_directories(station / "calibrations");
        fs::copy_file(testsupport::DemoReferenceData(), station / "atmParam.data");
        scratch.Write("station/user_settings.ini", kSettings);
        scratch.Write("station/VMET_Calibration_SN120.json", calibration(1, "2021-01-01"));
        // The first truth row anchors the drift at the first calibration's day.
        std::string truth =
            "Timestamp,Time zone (hr),Pressure (kPa),Temperature (C),AOD 500 nm,Angstrom exponent,Ozone (DU),Water (cm)\n"
            "2021-01-01 00:00:00,-10,67.0,8,0.03,1.3,270,0.3\n";
        for (const char* day : {"2021-07-02", "2022-01-10"})
            for (int minute = 0; minute < 14; ++minute)
                truth += std::string(day) + " 11:" + (minute < 10 ? "0" : "") + std::to_string(minute) +
                         ":00,-10,67.0,8,0.03,1.3,270,0.3\n";
        const auto truthFile = scratch.Write("truth.csv", truth);
        auto sim = testsupport::RunProgram(kBin / "varomet-sim", {station.string(), truthFile.string(), "--daylight",
                                                                  "--factor-drift", "0.02"}, scratch.path());
        ASSERT_EQ(sim.exit_status, 0) << sim.output;
        fs::remove(station / "simulated_truth_SN120.csv");
        // As quillon leaves them: in the archive. An older version of day A
        // repeats its first three rows and writes 11:05 otherwise.
        fs::create_directories(station / "archive");
        for (const char* name : {kDayA, kDayB}) fs::rename(station / name, station / "archive" / name);
        std::istringstream latest(scratch.Read(std::string("station/archive/") + kDayA));
        std::string older, line;
        for (int i = 0; i < 4 && std::getline(latest, line); ++i) older += line + "\n";
        while (std::getline(latest, line))
            if (line.rfind("2021-07-02 11:05:00", 0) == 0) older += line + "0\n";
        scratch.Write("station/archive/2021-07-02_VMET_Raw_Data_SN120.1.csv", older);

        scratch.Write("station/calibrations/a.json", calibration(1, "2021-01-01"));
        scratch.Write("station/calibrations/b.json", calibration(1.02, "2022-01-01"));
        scratch.Write("station/calibrations/calibrations_SN120.csv",
                      "Date,File,Status,Uncertainty (%)\n2021-01-01,a.json,accepted,0.5\n2022-01-01,b.json,accepted,0.3\n");
    }

    testsupport::ProgramRun reprocess(const std::vector<std::string>& args) {
        return testsupport::RunProgram(kBin / "varomet-reprocess", args, scratch.path());
    }
};

TEST_F(ReprocessProgram, InterpolatesBracketedDaysLeavesTheStationAndRepeatsItsBytes) {
    const auto before = snapshot(station);
    const fs::path out = scratch.path() / "out";
    auto first = reprocess({station.string(), out.string(), "--jobs", "2"});
    ASSERT_EQ(first.exit_status, 0) << first.output;
    EXPECT_NE(first.output.find("the rows of 2021-07-02 11:05:00 differ between "
                                "2021-07-02_VMET_Raw_Data_SN120.1.csv, 2021-07-02_VMET_Raw_Data_SN120.csv: left out"),
              std::string::npos)
        << first.output;
    EXPECT_EQ(snapshot(station), before);

    const auto record = scratch.Read("out/daily_calibration_SN120.csv");
    EXPECT_EQ(column(record, "Raw file"), (std::vector<std::string>{kDayA, kDayB}));
    EXPECT_EQ(column(record, "Rows"), (std::vector<std::string>{"13", "14"}));
    EXPECT_EQ(column(record, "Repeated rows"), (std::vector<std::string>{"3", "0"}));
    EXPECT_EQ(column(record, "Conflicting rows"), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(column(record, "Basis"), (std::vector<std::string>{"interpolated", "in force"}));
    EXPECT_EQ(column(record, "Level 2.0"), (std::vector<std::string>{"yes", "no"}));

    // The factors of 2 July, interpolated, are those of the instrument that
    // day: AOD(500) comes back as simulated (0.03); with the January factors
    // it would be some 0.01 / air mass too high.
    const auto summary = scratch.Read("out/Processed Data/Direct/daily summary files/2021-07-02_VMET_Data_SN120.csv");
    const auto aod = column(summary, "AOD 500 nm");
    ASSERT_EQ(aod.size(), 13u);
    for (const auto& v : aod) EXPECT_NEAR(std::stod(v), 0.03, 0.001);

    const auto written = snapshot(out);
    auto second = reprocess({station.string(), out.string(), "--jobs", "2"});
    ASSERT_EQ(second.exit_status, 0) << second.output;
    EXPECT_EQ(snapshot(out), written);

    // Levels: 2 July reaches 2.0, 10 January (after the last accepted
    // calibration) stays at 1.5; both hold only screened rows.
    auto products = testsupport::RunProgram(kBin / "varomet-products", {out.string(), "products", "--level", "2.0"},
                                            scratch.path());
    ASSERT_EQ(products.exit_status, 0) << products.output;
    for (const char* name : {"2021-07-02_VMET_SN120_L2.0.nc", "2022-01-10_VMET_SN120_L1.5.nc"})
        EXPECT_TRUE(fs::exists(scratch.path() / "products" / name)) << name << "\n" << products.output;
    const auto flags = column(scratch.Read("products/2021-07-02_VMET_SN120_L2.0.csv"), "Quality flags");
    EXPECT_GE(flags.size(), 10u);
    for (const auto& f : flags) EXPECT_EQ(f, "0");

    // The NetCDF names the calibrations the day was processed with, not the
    // station's current file that the output folder holds a copy of.
    const auto header = testsupport::RunProgram("/usr/bin/ncdump", {"-h", "products/2021-07-02_VMET_SN120_L2.0.nc"},
                                                scratch.path());
    ASSERT_EQ(header.exit_status, 0) << header.output;
    EXPECT_NE(header.output.find(":calibration_file = \"a.json, b.json\""), std::string::npos) << header.output;
    EXPECT_EQ(header.output.find(":calibration_date"), std::string::npos) << header.output;
    EXPECT_NE(header.output.find(":calibration_of_day = \"2021-07-02_VMET_Raw_Data_SN120.csv: interpolated between "
                                 "a.json and b.json"),
              std::string::npos)
        << header.output;
}

TEST_F(ReprocessProgram, RefusesOutputInTheStationAndWrongArguments) {
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{station.string(), (station / "out").string()}, 1, "must lie apart"},
        {{station.string(), "out", "--from", "2021-13-01"}, 2, "--from: not a date"},
        {{station.string(), "out", "--jobs", "0"}, 2, "--jobs needs"},
        {{station.string()}, 2, "usage: varomet-reprocess"},
        {{station.string(), "out", "--calibrations", (station / "none").string(), "--from", "2030-01-01"}, 1,
         "no archived raw data files"},
    };
    const auto before = snapshot(station);
    for (const auto& c : cases) {
        auto run = reprocess(c.args);
        EXPECT_EQ(run.exit_status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
    EXPECT_EQ(snapshot(station), before);

    // A quillon run holding the station's lock is moving files into the archive.
    auto held = file_safety::LockStationFolder(station);
    ASSERT_TRUE(std::holds_alternative<file_safety::StationLock>(held));
    auto run = reprocess({station.string(), "out"});
    EXPECT_EQ(run.exit_status, 1) << run.output;
    EXPECT_NE(run.output.find("Another quillon run is active in"), std::string::npos) << run.output;
}

}  // namespace
