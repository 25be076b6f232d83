// The built check as an operator runs it: the demonstration tables, a
// calibration file and a reference CSV (here the model's own spectrum, once
// as it is and once with the 880 nm window dimmed by 3 %).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "g173_model_spectrum.h"
#include "support/demo_instruments.h"
#include "support/demo_reference_data.h"
#include "support/demo_reference_tables.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"

namespace {

// Both coefficient lists hold six entries, as many as the channels checked below.
const char* kCalibration = R"({"SerialNumber": 120, "Date": "2021-03-15T00:00:00Z", "AdcSlope": 1.02,
    "AdcIntercept": 0.001, "It1CalibrationFactor": 1.0, "ReferenceTemperature": 25.0,
    "TempCoefficients": [0.02, 0.01, 0.01, 0.01, 0.02, 0.05], "CalibrationFactors": [1.05, 0.97, 1.0, 1.02, 0.95, 1.1]})";

// The program is looked up beside the running test binary, so the working directory doesn't
// matter. This needs Linux's /proc; elsewhere read_symlink throws.
std::filesystem::path program() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "atmparam-build";
}

// Both ends of the dimmed range are included. The range 0 to 0 dims nothing, because the grid
// starts at 280 nm.
std::string referenceCsv(const numeric::Vector& spectrum, int dimFromNm, int dimToNm) {
    std::string text = "Wavelength (nm),Direct normal (W m-2 nm-1)\n";
    char line[64];
    for (std::size_t i = 0; i < spectrum.size(); ++i) {
        const int nm = 280 + static_cast<int>(i);
        const double value = spectrum[i] * (nm >= dimFromNm && nm <= dimToNm ? 0.97 : 1.0);
        // Nine significant digits keep the rounding within about 5e-9 of the value, far below the
        // 3 % dimming.
        std::snprintf(line, sizeof line, "%d,%.9g\n", nm, value);
        text += line;
    }
    return text;
}

// The "Outside" word of a channel's line.
std::string outside(const std::string& output, const std::string& nm) {
    // The dot doesn't match a line break, so the yes or no comes from the same line as the
    // wavelength. A channel that isn't printed gives "missing", which fails a comparison with
    // either word.
    std::smatch m;
    if (!std::regex_search(output, m, std::regex("\\n +" + nm + " .* (yes|no)\\n"))) return "missing";
    return m[1];
}

// Exit status 0 means the comparison ran, even with a channel outside; 1 is a reference file that
// can't be read, and 2 an option value that isn't a number.
TEST(CheckProgram, ComparesAndSolvesTheReferenceAsAnOperatorRunsIt) {
    testsupport::ScratchFolder folder;
    const auto cal = folder.Write("VMET_Calibration_SN120.json", kCalibration);
    const testsupport::DemoRowContext demo(testsupport::DirectCalibration(), testsupport::kGolden);
    // The spectrum comes from the same demonstration set-up as the tables handed to the program,
    // so the undimmed file should leave every channel inside.
    const auto spectrum = atmparamtest::ModelSpectrum(demo.row);
    const auto same = folder.Write("same.csv", referenceCsv(spectrum, 0, 0));
    const auto dimmed = folder.Write("dimmed.csv", referenceCsv(spectrum, 860, 900));
    const auto tables = testsupport::DemoReferenceData().string();

    auto run = testsupport::RunProgram(program(), {"check", tables, cal.string(), same.string()}, folder.path());
    EXPECT_EQ(run.exit_status, 0) << run.output;
    for (const char* nm : {"420", "492", "610", "676", "880", "940"}) EXPECT_EQ(outside(run.output, nm), "no") << nm;
    // Matches only the leading digits, so further decimals may follow.
    EXPECT_NE(run.output.find("  AOD 500 nm 0.08"), std::string::npos) << run.output;

    run = testsupport::RunProgram(program(), {"check", tables, cal.string(), dimmed.string()}, folder.path());
    EXPECT_EQ(run.exit_status, 0) << run.output;
    EXPECT_EQ(outside(run.output, "880"), "yes") << run.output;
    // 676 nm lies outside the dimmed 860 to 900 nm, so its verdict must not change.
    EXPECT_EQ(outside(run.output, "676"), "no") << run.output;

    // none.csv is never written; the message must name it.
    run = testsupport::RunProgram(program(), {"check", tables, cal.string(), (folder.path() / "none.csv").string()},
                                  folder.path());
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.output.find("none.csv"), std::string::npos) << run.output;
    run = testsupport::RunProgram(program(), {"check", tables, cal.string(), same.string(), "--water-cm", "x"},
                                  folder.path());
    EXPECT_EQ(run.exit_status, 2) << run.output;
}

}  // namespace
