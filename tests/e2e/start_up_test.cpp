// Start-up of both run modes, run the way a user runs quillon: site settings
// and the confirmation dialogue, the calibration search and checks, the
// command-mode record. Runs that pause are started together to share the wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include "support/std_regex.h"

#include "support/demo_reference_data.h"
#include "support/logger_lines.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"

namespace {

using testsupport::Lines;
using testsupport::LoggerMessages;

// These two texts differ only in AutoMode: with 1 the program starts without a question, with 0 it
// shows the location settings and waits for an answer.
const std::string kSettingsAuto = "Altitude <1650> m\nLongitude <-116.5> degrees\nLatitude <47.25> degrees\nAutoMode <1>\n";
const std::string kSettingsAsk = "Altitude <1650> m\nLongitude <-116.5> degrees\nLatitude <47.25> degrees\nAutoMode <0>\n";

// Fills both lists with the same run of ones, so channels = 3 gives [1, 1, 1] twice. Only the
// serial number and the list length vary, because start-up checks the one against the file name
// and the other against the instrument's channel count.
std::string calibrationJson(int serial, int channels) {
    std::string list;
    // The std::string is needed: the choice yields a const char*, and + cannot join that to
    // another literal.
    for (int i = 0; i < channels; ++i) list += std::string(i ? ", " : "") + "1";
    return "{\"SerialNumber\": " + std::to_string(serial) +
           ", \"Date\": \"2021-03-15T00:00:00Z\", \"AdcSlope\": 1, \"AdcIntercept\": 0, \"It1CalibrationFactor\": 1, "
           "\"ReferenceTemperature\": 25, \"TempCoefficients\": [" + list + "], \"CalibrationFactors\": [" + list + "]}";
}

// quillon copied into a scratch folder (optionally a subfolder with an awkward
// name) together with the given files.
struct Installation {
    testsupport::ScratchFolder scratch;
    std::filesystem::path folder;
    std::filesystem::path program;
    Installation(const std::vector<std::pair<std::string, std::string>>& files, const std::string& sub = "") {
        folder = sub.empty() ? scratch.path() : scratch.path() / sub;
        // copy_file creates no parent folders, so this must come first. Both calls throw on
        // failure, which ends the test here instead of in a puzzling run later.
        std::filesystem::create_directories(folder);
        program = folder / "quillon";
        std::filesystem::copy_file(QUILLON_PROGRAM, program);
        // Write takes names relative to the scratch folder, not to the installation folder, so the
        // subfolder has to be put in front again.
        for (const auto& [name, content] : files) scratch.Write((sub.empty() ? "" : sub + "/") + name, content);
    }
};

// What one start is given. An empty {} means no arguments, which selects batch mode, and no answer
// to the dialogue.
struct Run {
    std::vector<std::string> args;
    std::string input;
};

// Runs each installation's program concurrently; results in the same order.
std::vector<testsupport::ProgramRun> runAll(const std::vector<const Installation*>& installs,
                                            const std::vector<Run>& runs) {
    // runs must be at least as long as installs, since runs[i] is read without a bounds check.
    std::vector<std::future<testsupport::ProgramRun>> futures;
    for (std::size_t i = 0; i < installs.size(); ++i) {
        // launch::async forces a thread for each run; the default policy may defer the work until
        // get(), and the pauses would then add up. i is captured by value because the loop goes on
        // changing it, while the two vectors can be referenced as they outlive the futures.
        futures.push_back(std::async(std::launch::async, [&, i] {
            return testsupport::RunProgram(installs[i]->program, runs[i].args, installs[i]->folder, runs[i].input);
        }));
    }
    std::vector<testsupport::ProgramRun> results;
    // Collecting in launch order, not in order of completion, keeps results[i] matched to
    // installs[i]. get() also rethrows what a run threw.
    for (auto& f : futures) results.push_back(f.get());
    return results;
}

TEST(BatchStartUp, DialogueRefusalAndCalibrationFailures) {
    // Both installations ask for confirmation and hold no calibration file, so the message tells
    // how the answer was taken: a refusal stops at the settings, an acceptance gets as far as the
    // calibration search.
    const Installation refused({{"user_settings.ini", kSettingsAsk}});
    const Installation none({{"user_settings.ini", kSettingsAsk}});
    // The contents are equal and valid, so it is the number of matching files alone that stops
    // this run.
    const Installation two({{"user_settings.ini", kSettingsAuto},
                            {"VMET_Calibration_SN107.json", calibrationJson(107, 6)},
                            {"VMET_Calibration_SN107 (1).json", calibrationJson(107, 6)}});
    const Installation mismatch({{"user_settings.ini", kSettingsAuto},
                                 {"VMET_Calibration_SN108.json", calibrationJson(107, 6)}});
    // 0107 and 107 are equal as numbers, yet this run must fail like the 108 one: the serial
    // number in the name is compared as written.
    const Installation leadingZero({{"user_settings.ini", kSettingsAuto},
                                    {"VMET_Calibration_SN0107.json", calibrationJson(107, 6)}});
    // The serial number is a JSON string here, where the valid files hold a number.
    const Installation badJson({{"user_settings.ini", kSettingsAuto}, {"VMET_Calibration_SN107.json", "{\"SerialNumber\": \"107\"}"}});
    // Serial number 1021 calls for 9 channels and the file gives 6; the same 6 are right for 107.
    const Installation fewChannels({{"user_settings.ini", kSettingsAuto},
                                    {"VMET_Calibration_SN1021.json", calibrationJson(1021, 6)}});
    // Leading blanks are skipped and words after the first do not matter, but the case does: " Y"
    // counts as a refusal, "  y please" as consent.
    const auto results = runAll({&refused, &none, &two, &mismatch, &leadingZero, &badJson, &fewChannels},
                                {{{}, " Y\n"}, {{}, "  y please\n"}, {}, {}, {}, {}, {}});

    // The whole dialogue is compared character by character, blanks included. The last line is
    // taken from the output itself, so this check fixes only its place; its message is checked
    // next.
    EXPECT_EQ(results[0].output,
              " \n                ******* Settings *******\n \nPlease verify your location settings:\n"
              "Altitude: 1650 meters\nLongitude: -116.5 degrees (\"-\" for West and \"+\" for East)\n"
              "Latitude: 47.25 degrees (\"-\" for South and \"+\" for North)\n \nProceed (y/n):  \n"
              "                ******* MESSAGE *******\nPlease change the UserSettings file in your current directory.\n" +
                  Lines(results[0].output).back() + "\n");
    EXPECT_EQ(LoggerMessages(results[0].output), std::vector<std::string>{"Invalid settings values"});

    EXPECT_NE(results[1].output.find("Proceed (y/n): "), std::string::npos);
    EXPECT_EQ(LoggerMessages(results[1].output), std::vector<std::string>{"No calibration file."});
    EXPECT_EQ(LoggerMessages(results[2].output), std::vector<std::string>{"Too many calibration files."});
    // Pointers are listed because an initializer list of strings would copy both outputs.
    for (const auto* out : {&results[3].output, &results[4].output}) {
        EXPECT_EQ(LoggerMessages(*out), std::vector<std::string>{"Serial number in file name does not match calibration file"});
    }
    const auto json = LoggerMessages(results[5].output);
    ASSERT_EQ(json.size(), 1u) << results[5].output;
    // rfind with start position 0 can only match at the very beginning, so this means "starts
    // with". The parser's own wording after the colon is left open.
    EXPECT_EQ(json[0].rfind((badJson.folder / "VMET_Calibration_SN107.json").string() + ": ", 0), 0u) << json[0];
    const auto channels = LoggerMessages(results[6].output);
    ASSERT_EQ(channels.size(), 1u) << results[6].output;
    EXPECT_NE(channels[0].find("has 9 channels, the file holds 6 TempCoefficients"), std::string::npos);

    // A failed start still exits with 0, so callers cannot tell failure from the status; the pause
    // and the absent banner are what marks it.
    for (const auto& run : results) {
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_GE(run.seconds, testsupport::kPauseSeconds);
        EXPECT_EQ(run.output.find("is detected"), std::string::npos) << "no banner";
    }
}

// With settings, a valid calibration and the reference data, start-up ends
// in the banner naming the instrument, also from a folder whose path holds
// wildcard characters; without the reference data it ends in the failed open.
TEST(BatchStartUp, ValidStartUpWritesTheBannerAndMissingReferenceDataFails) {
    const Installation direct({{"user_settings.ini", kSettingsAuto},
                               {"VMET_Calibration_SN107.json", calibrationJson(107, 6)}});
    // Several variations in one run: Windows line ends, a confirmed dialogue, nine channels and a
    // folder name full of wildcards. The .bak file must not count as a second calibration file, or
    // the run would end in "Too many calibration files."
    const Installation global({{"user_settings.ini", "Altitude <5> m\r\nLongitude <8> degrees\r\nLatitude <47> degrees\r\nAutoMode <0>\r\n"},
                               {"VMET_Calibration_SN1021.json", calibrationJson(1021, 9)},
                               {"VMET_Calibration_SN1021.json.bak", "{}"}},
                              "site [a]* b?");
    const Installation shortSerial({{"user_settings.ini", kSettingsAuto},
                                    {"VMET_Calibration_SN95.json", calibrationJson(95, 6)}});
    // Set up like direct, but left out of the copy loop below, so the reference data is all it
    // lacks.
    const Installation noTables({{"user_settings.ini", kSettingsAuto},
                                 {"VMET_Calibration_SN107.json", calibrationJson(107, 6)}});
    const Installation truncated({{"user_settings.ini", kSettingsAuto},
                                  {"VMET_Calibration_SN107.json", calibrationJson(107, 6)}});
    for (const auto* install : {&direct, &global, &shortSerial, &truncated}) {
        std::filesystem::copy_file(testsupport::DemoReferenceData(), install->folder / "atmParam.data");
    }
    // Halved only after the copy, so the file opens normally and the failure comes from its
    // contents.
    std::filesystem::resize_file(truncated.folder / "atmParam.data",
                                 std::filesystem::file_size(truncated.folder / "atmParam.data") / 2);
    const auto results = runAll({&direct, &global, &shortSerial, &noTables, &truncated}, {{}, {{}, "y\n"}, {}, {}, {}});
    const char* banners[] = {"The Varomet SN107 is detected.", "The Varomet SN1021 is detected.",
                             "The Varomet SN95 is detected."};
    // Only the first three runs reach a banner; banners[i] belongs to results[i], so both lists
    // must keep the same order.
    for (int i = 0; i < 3; ++i) {
        const auto out = Lines(results[i].output);
        const auto banner = std::find(out.begin(), out.end(), banners[i]);
        ASSERT_NE(banner, out.end()) << results[i].output;
        // Only the output before the banner is searched for logger messages, as what the program
        // reports afterwards is no start-up failure. find cannot miss here, because the assertion
        // above found the banner as a whole line.
        EXPECT_EQ(LoggerMessages(std::string(results[i].output, 0, results[i].output.find(banners[i]))).size(), 0u)
            << "no start-up failure: " << results[i].output;
        EXPECT_EQ(results[i].exit_status, 0);
    }
    // The value was read from a line ending in \r\n and must come out without the carriage return.
    EXPECT_NE(results[1].output.find("Latitude: 47 degrees"), std::string::npos) << results[1].output;
    EXPECT_EQ(LoggerMessages(results[3].output),
              std::vector<std::string>{"open " + (noTables.folder / "atmParam.data").string() +
                                       ": No such file or directory"});
    EXPECT_EQ(results[3].output.find("is detected"), std::string::npos);
    EXPECT_GE(results[3].seconds, testsupport::kPauseSeconds);
    // A damaged reference file: one logger line naming it, no banner, the pause.
    const auto damaged = LoggerMessages(results[4].output);
    ASSERT_EQ(damaged.size(), 1u) << results[4].output;
    EXPECT_EQ(damaged[0].rfind("atmParam.data: ", 0), 0u) << damaged[0];
    // With AutoMode 1 there is no dialogue either, so the logger line is the entire output.
    EXPECT_EQ(Lines(results[4].output).size(), 1u) << results[4].output;
    EXPECT_GE(results[4].seconds, testsupport::kPauseSeconds);
    EXPECT_EQ(results[4].exit_status, 0);
}

// Neither cal.json nor the reference data exists in this installation. That the record's own error
// is reported shows that the record is parsed before either is opened.
TEST(CommandStartUp, RecordFailuresEndAtOnce) {
    const Installation q({{"user_settings.ini", kSettingsAuto}});
    const auto month13 = testsupport::RunProgram(
        q.program, {"d", "2021-13-15 10:05:07,1,84.5,21,23,40,1,2,3,4,5,6,out.csv,cal.json"}, q.folder);
    // The text appears twice: LoggerMessages finds one message in the two lines, and it equals the
    // plain first line.
    const auto out = Lines(month13.output);
    ASSERT_EQ(out.size(), 2u) << month13.output;
    EXPECT_EQ(LoggerMessages(month13.output), std::vector<std::string>{out[0]});
    EXPECT_EQ(out[0], "parsing time \"2021-13-15 10:05:07\": month out of range");
    EXPECT_LT(month13.seconds, testsupport::kPauseSeconds);

    // The record stops after out.csv, so it has 17 fields where a complete g record has 18. at(0)
    // below throws if no message was logged, where [0] would be undefined.
    const auto noPaths = testsupport::RunProgram(
        q.program, {"g", "2021-03-15 10:05:07,1,21,84.5,40,23,12,1,2,3,4,5,6,7,8,9,out.csv"}, q.folder, "y\n");
    ASSERT_EQ(Lines(noPaths.output).size(), 1u) << noPaths.output;
    EXPECT_NE(LoggerMessages(noPaths.output).at(0).find("no output path and calibration path"), std::string::npos);
    EXPECT_LT(noPaths.seconds, testsupport::kPauseSeconds);
    EXPECT_EQ(noPaths.exit_status, 0);
}

TEST(CommandStartUp, SettingsAndCalibrationFailuresPause) {
    // Both records end in a comma so that a calibration path can be appended as the last field.
    // The d record carries 6 channel values, the g record 9.
    const std::string record = "2021-03-15 10:05:07,1,84.5,21,23,40,1,2,3,4,5,6,out.csv,";
    const std::string globalRecord = "2021-03-15 10:05:07,1,21,84.5,40,23,12,1,2,3,4,5,6,7,8,9,out.csv,";
    testsupport::ScratchFolder elsewhere;
    const auto goodCal = elsewhere.Write("any_name.txt", calibrationJson(107, 6));  // any name, anywhere
    // None of these four installations holds atmParam.data, so their messages also show the order
    // of the checks: settings file, confirmation, calibration file, reference data.
    const Installation noSettings({});
    const Installation refused({{"user_settings.ini", kSettingsAsk}});
    const Installation missingCal({{"user_settings.ini", kSettingsAuto}});
    const Installation noTables({{"user_settings.ini", kSettingsAuto}});
    const auto results = runAll({&noSettings, &refused, &missingCal, &noTables},
                                {{{"d", record + goodCal.string()}, ""},
                                 {{"d", record + goodCal.string()}, "n\n"},
                                 {{"d", record + (elsewhere.path() / "missing.json").string()}, ""},
                                 {{"x", globalRecord + goodCal.string()}, ""}});
    EXPECT_NE(LoggerMessages(results[0].output).at(0).find("user_settings.ini: No such file or directory"),
              std::string::npos);
    // Command mode words this differently from batch mode: "locations settings" here, "location
    // settings" there, and "Invalid settings" without "values". The texts must not be merged.
    EXPECT_NE(results[1].output.find("Please verify your locations settings:\n"), std::string::npos);
    EXPECT_EQ(LoggerMessages(results[1].output), std::vector<std::string>{"Invalid settings"});
    EXPECT_EQ(LoggerMessages(results[2].output),
              std::vector<std::string>{"open " + (elsewhere.path() / "missing.json").string() +
                                       ": No such file or directory"});
    EXPECT_EQ(LoggerMessages(results[3].output),
              std::vector<std::string>{"open " + (noTables.folder / "atmParam.data").string() +
                                       ": No such file or directory"});
    // These failures pause in command mode too, unlike the record failures above, which end at
    // once.
    for (const auto& run : results) {
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_GE(run.seconds, testsupport::kPauseSeconds);
    }

    // Any first argument other than d or g: start-up runs, then the program ends at once and writes nothing.
    const Installation valid({{"user_settings.ini", kSettingsAuto}});
    std::filesystem::copy_file(testsupport::DemoReferenceData(), valid.folder / "atmParam.data");
    const auto other = testsupport::RunProgram(valid.program, {"x", globalRecord + goodCal.string()}, valid.folder);
    EXPECT_EQ(other.output, "");
    EXPECT_EQ(other.exit_status, 0);
    EXPECT_LT(other.seconds, testsupport::kPauseSeconds);
}

}  // namespace
