// The installation: `cmake --install` of this build into a scratch prefix
// puts the programs into <prefix>/bin, and the installed quillon, copied
// into a station folder the way an operator installs it, processes a day
// there in batch mode. The station is made by the installed tools: the
// demonstration atmParam.data of atmparam-build and a simulated morning of a
// direct instrument from varomet-sim.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/text_lines.h"

namespace {

namespace fs = std::filesystem;

bool isExecutableFile(const fs::path& path) {
    std::error_code ec;
    const auto status = fs::status(path, ec);
    return fs::is_regular_file(status) && (status.permissions() & fs::perms::owner_exec) != fs::perms::none;
}

// Golden, Colorado; one truth row every 20 minutes from 09:00 to 11:00 on
// 15 June 2021 (UTC-7), a clear sky.
std::string truthFile() {
    std::string text =
        "Timestamp,Time zone (hr),Pressure (kPa),Temperature (C),AOD 500 nm,Angstrom exponent,Ozone (DU),Water (cm)\n";
    for (int minute = 9 * 60; minute <= 11 * 60; minute += 20) {
        text += "2021-06-15 " + std::string(minute / 60 < 10 ? "0" : "") + std::to_string(minute / 60) + ":" +
                (minute % 60 < 10 ? "0" : "") + std::to_string(minute % 60) + ":00,-7,83.2,20,0.08,1.3,316,1.2\n";
    }
    return text;
}

TEST(Install, InstalledQuillonProcessesASimulatedStation) {
    testsupport::ScratchFolder scratch;
    const fs::path prefix = scratch.path() / "prefix";
    const auto install =
        testsupport::RunProgram(CMAKE_PROGRAM, {"--install", BUILD_FOLDER, "--prefix", prefix.string()}, scratch.path());
    ASSERT_EQ(install.exit_status, 0) << install.output;
    const fs::path bin = prefix / INSTALL_BINDIR;
    for (const char* program : {"quillon", "stationconv", "quicklook", "quicklook-flags", "atmparam-build",
                                "varomet-sim", "varomet-products", "varomet-langley"}) {
        EXPECT_TRUE(isExecutableFile(bin / program)) << program << " is not installed in " << bin;
    }
    // The installed scripts print the version of the quillon beside them.
    const auto version = testsupport::RunProgram(bin / "quillon", {"--version"}, scratch.path()).output;
    for (const char* script : {"quicklook", "quicklook-flags"})
        EXPECT_EQ(testsupport::RunProgram(bin / script, {"--version"}, scratch.path()).output,
                  script + version.substr(version.find(' ')));

    const fs::path station = scratch.path() / "station";
    scratch.Write("station/user_settings.ini",
                  "Altitude <1650> m\nLongitude <-105.18> degrees\nLatitude <39.74> degrees\nAutoMode <1>\n");
    scratch.Write("station/VMET_Calibration_SN120.json",
                  R"({"SerialNumber": 120, "Date": "2021-03-15T00:00:00Z", "AdcSlope": 1.0, "AdcIntercept": 0.0,
                      "It1CalibrationFactor": 1.0, "ReferenceTemperature": 25.0,
                      "TempCoefficients": [0.02, 0.01, 0.01, 0.01, 0.02, 0.05],
                      "CalibrationFactors": [1.05, 0.97, 1.0, 1.02, 0.95, 1.1]})");
    scratch.Write("truth.csv", truthFile());
    const auto tables = testsupport::RunProgram(bin / "atmparam-build", {(station / "atmParam.data").string()}, station);
    ASSERT_EQ(tables.exit_status, 0) << tables.output;
    const auto simulation = testsupport::RunProgram(
        bin / "varomet-sim", {station.string(), (scratch.path() / "truth.csv").string(), "--seed", "1"}, station);
    ASSERT_EQ(simulation.exit_status, 0) << simulation.output;
    const std::string raw = "2021-06-15_VMET_Raw_Data_SN120.csv";
    ASSERT_TRUE(fs::exists(station / raw)) << simulation.output;

    fs::copy_file(bin / "quillon", station / "quillon");
    const auto run = testsupport::RunProgram(station / "quillon", {}, scratch.path());
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output.find("ERROR: "), std::string::npos) << run.output;

    // Seven rows in the day's summary, the raw file archived.
    const auto summary = testsupport::Lines(
        scratch.Read("station/Processed Data/Direct/daily summary files/2021-06-15_VMET_Data_SN120.csv"));
    ASSERT_EQ(summary.size(), 1u + 7u) << run.output;
    EXPECT_EQ(summary[1].rfind("2021-06-15 09:00:00,", 0), 0u) << summary[1];
    EXPECT_FALSE(fs::exists(station / raw));
    EXPECT_TRUE(fs::exists(station / "archive" / raw));
}

}  // namespace
