// The simulator's command line and its writes, run as a user runs the tool:
// a malformed number is refused before anything is read, and a file it
// cannot write is reported with the system's reason and status 1.
#include <gtest/gtest.h>

#include "closure_cases.h"
#include "e2e/installation.h"

namespace {

std::filesystem::path simulator() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "varomet-sim";
}

TEST(VarometSimArguments, MalformedNumbersAreRefused) {
    struct Case {
        std::vector<std::string> option;
        const char* expected;
    };
    const Case cases[] = {
        {{"--noise", "abc"}, "--noise \"abc\" is not a relative noise of 0 or more"},
        {{"--noise", "0.01x"}, "--noise \"0.01x\" is not a relative noise of 0 or more"},
        {{"--noise", "-0.01"}, "--noise \"-0.01\" is not a relative noise of 0 or more"},
        {{"--noise", "nan"}, "--noise \"nan\" is not a relative noise of 0 or more"},
        {{"--noise", "1e999"}, "--noise \"1e999\" is not a relative noise of 0 or more"},
        {{"--seed", "-1"}, "--seed \"-1\" is not an unsigned integer"},
        {{"--seed", "7 "}, "--seed \"7 \" is not an unsigned integer"},
        {{"--seed", "18446744073709551616"}, "--seed \"18446744073709551616\" is not an unsigned integer"},
    };
    for (const auto& c : cases) {
        auto args = c.option;
        args.insert(args.end(), {"/nonexistent", "/nonexistent/truth.csv"});
        const auto run = testsupport::RunProgram(simulator(), args, "/");
        EXPECT_EQ(run.exit_status, 2) << run.output;
        EXPECT_NE(run.output.find(std::string("varomet-sim: ") + c.expected + "\n"), std::string::npos) << run.output;
    }
}

TEST(VarometSimArguments, AFileThatCannotBeWrittenIsReported) {
    const e2e::Installation station(0, {{"VMET_Calibration_SN120.json", closure::calibrationJson(closure::directCalibration())},
                                        {"truth.csv", "header\n2021-06-15 12:00:00,-7,83.2,20,0.1,1.3,300,1.5\n"}},
                                    closure::siteSettings());
    // A folder in place of the truth summary the tool writes last.
    std::filesystem::create_directory(station.folder / "simulated_truth_SN120.csv");
    const auto run = testsupport::RunProgram(simulator(), {station.folder.string(), (station.folder / "truth.csv").string()},
                                             station.folder);
    EXPECT_EQ(run.exit_status, 1) << run.output;
    // Written through a temporary file, so the rename over the folder fails.
    EXPECT_NE(run.output.find("varomet-sim: rename " + (station.folder / "simulated_truth_SN120.csv").string() +
                              ": Is a directory"),
              std::string::npos)
        << run.output;
}

// The spectrum of --spectrum is read after the station, with its file and
// line named; nothing is written.
TEST(VarometSimArguments, ASpectrumFileItCannotUseIsNamed) {
    const e2e::Installation station(
        0, {{"VMET_Calibration_SN120.json", closure::calibrationJson(closure::directCalibration())},
            {"truth.csv", "header\n2021-06-15 12:00:00,-7,83.2,20,0.1,1.3,300,1.5\n"},
            {"spectrum.csv", "Wavelength (nm),Direct normal (W m-2 nm-1)\n300,1\n290,1\n"}},
        closure::siteSettings());
    const auto spectrum = (station.folder / "spectrum.csv").string();
    const auto run = testsupport::RunProgram(
        simulator(), {station.folder.string(), (station.folder / "truth.csv").string(), "--spectrum", spectrum},
        station.folder);
    EXPECT_EQ(run.exit_status, 1) << run.output;
    EXPECT_NE(run.output.find("varomet-sim: " + spectrum + " line 3: the wavelength does not rise"), std::string::npos)
        << run.output;
    EXPECT_FALSE(std::filesystem::exists(station.folder / "simulated_truth_SN120.csv"));
}

}  // namespace
