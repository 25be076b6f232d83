// The program's entry: run modes, logger lines, pauses and exit status.
#include <gtest/gtest.h>

#include "support/std_regex.h"

#include "support/logger_lines.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"

namespace {

using testsupport::kLoggerLine;
using testsupport::Lines;

// Copies quillon into an empty scratch folder so that nothing lies beside it.
struct InstalledQuillon {
    testsupport::ScratchFolder folder;
    std::filesystem::path program = folder.path() / "quillon";
    InstalledQuillon() { std::filesystem::copy_file(QUILLON_PROGRAM, program); }
};

TEST(Entry, BatchWithoutSettingsFileLogsTheFailedOpenPausesAndExitsZero) {
    InstalledQuillon q;
    testsupport::ScratchFolder elsewhere;  // the working directory is not where files are looked for
    elsewhere.Write("user_settings.ini", "Altitude <1650> m\n");
    const auto run = testsupport::RunProgram(q.program, {}, elsewhere.path());
    const auto out = Lines(run.output);
    ASSERT_EQ(out.size(), 1u) << run.output;
    EXPECT_TRUE(std::regex_match(out[0], kLoggerLine)) << out[0];
    EXPECT_NE(out[0].find((q.folder.path() / "user_settings.ini").string()), std::string::npos) << out[0];
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_GE(run.seconds, testsupport::kPauseSeconds);
}

TEST(Entry, CommandModeWithoutRecordTextEndsAtOnceWithOneLoggerLine) {
    InstalledQuillon q;
    for (const char* mode : {"d", "g", "D"}) {
        const auto run = testsupport::RunProgram(q.program, {mode}, q.folder.path());
        const auto out = Lines(run.output);
        ASSERT_EQ(out.size(), 1u) << run.output;
        EXPECT_TRUE(std::regex_match(out[0], kLoggerLine)) << out[0];
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_LT(run.seconds, testsupport::kPauseSeconds) << "no pause";
    }
}

// Both answer on standard output and end at once with status 0, whatever lies
// beside the program (here nothing: no settings, no calibration).
TEST(Entry, VersionAndHelpPrintAndEndWithoutPause) {
    InstalledQuillon q;
    const auto version = testsupport::RunProgram(q.program, {"--version"}, q.folder.path());
    EXPECT_TRUE(std::regex_match(version.output, std::regex("quillon [0-9][^ \n]*\n"))) << version.output;
    const auto help = testsupport::RunProgram(q.program, {"--help", "ignored"}, q.folder.path());
    for (const char* text : {"usage: quillon", "d|g", "user_settings.ini", "Processed Data", "archive/"})
        EXPECT_NE(help.output.find(text), std::string::npos) << text;
    for (const auto& run : {version, help}) {
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_LT(run.seconds, testsupport::kPauseSeconds) << "no pause";
        EXPECT_FALSE(std::regex_search(run.output, std::regex("(^|\n)ERROR: "))) << run.output;
    }
}

}  // namespace
