// Command mode end to end: one record on the command line, one result out, a
// spectrum file at the named path or a result line for the output path "-1".
// A successful run ends at once; a failed one pauses 5 seconds.
#include <gtest/gtest.h>

#include "support/std_regex.h"

#include "e2e/installation.h"

namespace {

using e2e::Installation;
using testsupport::Fields;
using testsupport::Lines;
using testsupport::LoggerMessages;

// The sun is up at this time in the records' zone, UTC-8, and below the horizon at kNight. The
// time stamp alone therefore decides whether a spectrum results, since both go out with the same
// bright voltages.
const std::string kNoon = "2021-06-15 12:00:00";
const std::string kNight = "2021-06-15 02:00:00";
// Direct record order: zone, pressure, ambient and inside temperature, humidity, V1..V6.
const std::string kBright = "600,1200,1700,1800,1800,1200";
// Nine voltages go out for serial 1005 too, although it has only seven channels, so the record's
// length does not depend on the instrument.
const std::string kGlobalBright = "100,200,300,300,300,200,100,50,20";

// The output path and the calibration path close the record, joined by bare commas without
// quoting.
std::string directRecord(const std::string& timestamp, const std::string& output, const std::filesystem::path& cal) {
    return timestamp + ",-8,84.5,20,25,30," + kBright + "," + output + "," + cal.string();
}

// Here ambient temperature comes before pressure (20,84.5), the reverse of the direct record's
// 84.5,20. Swapping them would still give a well-formed record, but with the wrong readings.
std::string globalRecord(const std::string& timestamp, const std::string& output, const std::filesystem::path& cal) {
    return timestamp + ",-8,20,84.5,40,25,12," + kGlobalBright + "," + output + "," + cal.string();
}

std::filesystem::path calibration(const Installation& q, int serial) { return q.folder / e2e::calibrationName(serial); }

// The files of the installation beside the ones it was made with.
std::vector<std::string> newFiles(const Installation& q, int serial) {
    // Leaves out the program, the tables, the settings and this serial's calibration, so an empty
    // result means that the run left no file behind.
    std::vector<std::string> names;
    for (const auto& name : q.Files("")) {
        if (name != "quillon" && name != "atmParam.data" && name != "user_settings.ini" &&
            name != e2e::calibrationName(serial)) {
            names.push_back(name);
        }
    }
    return names;
}

// Used with regex_match, so the whole field must fit: an optional sign and exactly four decimals.
// It checks the format, not the value.
const std::regex kFixed4(R"(-?\d+\.\d{4})");

TEST(CommandMode, DirectResultLineOrSpectrumFile) {
    struct Case {
        const char* what;
        int serial;
        std::string timestamp;
        std::string output;  // "-1" or a file name in the installation folder
    };
    // Noon and night are each run with "-1" and with a file name, because the two choices together
    // decide whether a line, a file or nothing comes out.
    const Case cases[] = {
        {"line with values", 107, kNoon, "-1"},
        {"line without spectrum", 107, kNight, "-1"},
        {"file, four columns also for 145", 145, kNoon, "spectrum.csv"},
        {"file asked, no spectrum: nothing", 107, kNight, "spectrum.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Installation q(c.serial);
        // "-1" goes into the record as it stands, while a file name becomes a path inside the
        // installation. c.output stays the bare name, which newFiles and Read expect.
        const std::string output = c.output == "-1" ? c.output : (q.folder / c.output).string();
        // The record is a single argument, because its time stamp contains a space.
        const auto run = testsupport::RunProgram(q.program, {"d", directRecord(c.timestamp, output, calibration(q, c.serial))},
                                                 q.folder);
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_LT(run.seconds, testsupport::kPauseSeconds) << "a successful run ends at once";
        if (c.output != "-1") {
            EXPECT_EQ(run.output, "") << "no result line when a file is named";
            // Without a spectrum the named file is not created, so there is nothing to read and
            // the case ends here.
            if (c.timestamp == kNight) {
                EXPECT_EQ(newFiles(q, c.serial), std::vector<std::string>{});
                continue;
            }
            EXPECT_EQ(newFiles(q, c.serial), std::vector<std::string>{c.output});
            const auto rows = Lines(q.Read(c.output));
            // One header line and 3721 values, one per nanometre with both ends counted: 4000 -
            // 280 + 1. Being an ASSERT, it also stops the test before rows[0] is read from an
            // empty file.
            ASSERT_EQ(rows.size(), 3722u);
            EXPECT_EQ(rows[0], "Spectral irradiance from 280-4000nm (W/m2/nm),Aerosol optical depth,Ozone "
                               "transmission,Water vapour transmission");
            for (std::size_t j = 1; j < rows.size(); ++j) {
                const auto values = Fields(rows[j]);
                ASSERT_EQ(values.size(), 4u) << j;
                for (const auto& v : values) ASSERT_TRUE(std::regex_match(v, e2e::kE3)) << v;
            }
            continue;
        }
        EXPECT_EQ(newFiles(q, c.serial), std::vector<std::string>{});
        const auto out = Lines(run.output);
        ASSERT_EQ(out.size(), 1u) << run.output;
        const auto f = Fields(out[0]);
        // The fixed count makes the indexes below valid: the last six fields start at 17, and 17 +
        // 6 = 23.
        ASSERT_EQ(f.size(), 23u) << out[0];
        EXPECT_EQ(f[0], c.timestamp);
        EXPECT_EQ(f[1], "-8.0");
        // The line gives ambient temperature before pressure, although the direct record has them
        // the other way round.
        EXPECT_EQ(std::vector<std::string>(f.begin() + 4, f.begin() + 8),
                  (std::vector<std::string>{"20.00", "84.50", "25.00", "30.0"}));
        if (c.timestamp == kNoon) {
            EXPECT_TRUE(e2e::isAvailableNumber(f[8])) << f[8];
            for (std::size_t i = 11; i < 17; ++i) EXPECT_TRUE(std::regex_match(f[i], kFixed4)) << f[i];
            // Each value is the channel's voltage divided by 75: 600 gives 8.000 and 1700 gives
            // 22.667.
            EXPECT_EQ(std::vector<std::string>(f.begin() + 17, f.end()),
                      (std::vector<std::string>{"8.000", "16.000", "22.667", "24.000", "24.000", "16.000"}));
        } else {
            // At night all 15 fields from 8 on hold -1, each with its own field's decimals. The
            // last six do so too, although the record carried bright voltages.
            EXPECT_EQ(std::vector<std::string>(f.begin() + 8, f.end()),
                      (std::vector<std::string>{"-1.00", "-1", "-1.00", "-1.0000", "-1.0000", "-1.0000", "-1.0000",
                                                "-1.0000", "-1.0000", "-1.000", "-1.000", "-1.000", "-1.000", "-1.000",
                                                "-1.000"}));
        }
    }
}

// A global row without spectrum: only the result line, also when a file is
// named; nine current fields for seven and nine channels alike.
TEST(CommandMode, GlobalRowWithoutSpectrumWritesTheLine) {
    for (int serial : {1021, 1005}) {
        SCOPED_TRACE(serial);
        const Installation q(serial);
        // Both runs share one installation. Neither may leave a file, so the check after the
        // second run still starts from a clean folder.
        for (const std::string& output : {std::string("-1"), (q.folder / "spectrum.csv").string()}) {
            const auto run =
                testsupport::RunProgram(q.program, {"g", globalRecord(kNight, output, calibration(q, serial))}, q.folder);
            EXPECT_LT(run.seconds, testsupport::kPauseSeconds);
            const auto out = Lines(run.output);
            ASSERT_EQ(out.size(), 1u) << run.output;
            const auto f = Fields(out[0]);
            ASSERT_EQ(f.size(), 19u) << out[0];
            // The five readings come back in the record's own order. The sixth field, f[9], is the
            // one that holds an available number when there is a spectrum.
            EXPECT_EQ(std::vector<std::string>(f.begin() + 4, f.begin() + 10),
                      (std::vector<std::string>{"20.00", "84.50", "40.0", "25.00", "12.00", "-1.00"}));
            EXPECT_EQ(std::vector<std::string>(f.begin() + 10, f.end()), std::vector<std::string>(9, "-1.000000"));
            EXPECT_EQ(newFiles(q, serial), std::vector<std::string>{});
        }
    }
}

// An output path in a folder that does not exist: the line holding 1, the
// logger line naming the path, the pause, status 0, and no result line.
TEST(CommandMode, OutputPathInMissingFolder) {
    const Installation q(107);
    // Only the parent folder is missing. The last check makes sure that the program does not
    // create it to get the file written.
    const auto path = q.folder / "missing" / "spectrum.csv";
    const auto run = testsupport::RunProgram(q.program, {"d", directRecord(kNoon, path.string(), calibration(q, 107))},
                                             q.folder);
    const auto out = Lines(run.output);
    ASSERT_EQ(out.size(), 2u) << run.output;
    EXPECT_EQ(out[0], "1");
    const auto messages = LoggerMessages(run.output);
    ASSERT_EQ(messages.size(), 1u) << run.output;
    EXPECT_NE(messages[0].find(path.string()), std::string::npos) << messages[0];
    // The exit status is 0 after a failure as well, so the pause and the logger line are what tell
    // this run from a successful one.
    EXPECT_GE(run.seconds, testsupport::kPauseSeconds);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(std::filesystem::exists(q.folder / "missing"));
}

// A global row with a spectrum: the file (one column) and the line; a
// seven-channel instrument completes I8 and I9 with -1.
TEST(CommandMode, GlobalRowWithSpectrumWritesFileAndLine) {
    for (int serial : {1021, 1005}) {
        SCOPED_TRACE(serial);
        const Installation q(serial);
        const auto run = testsupport::RunProgram(
            q.program, {"g", globalRecord(kNoon, (q.folder / "spectrum.csv").string(), calibration(q, serial))},
            q.folder);
        EXPECT_LT(run.seconds, testsupport::kPauseSeconds);
        const auto rows = Lines(q.Read("spectrum.csv"));
        ASSERT_EQ(rows.size(), 3722u);
        EXPECT_EQ(rows[0], "Spectral irradiance from 280-4000nm (W/m2/nm)");
        // With one column the whole row is the value, so it is matched without being split into
        // fields.
        for (std::size_t j = 1; j < rows.size(); ++j) ASSERT_TRUE(std::regex_match(rows[j], e2e::kE3)) << rows[j];
        const auto out = Lines(run.output);
        ASSERT_EQ(out.size(), 1u) << run.output;
        const auto f = Fields(out[0]);
        ASSERT_EQ(f.size(), 19u);
        EXPECT_TRUE(e2e::isAvailableNumber(f[9])) << f[9];
        // I1 is at f[10] and I9 at f[18]. For serial 1005 the loop expects values in f[10] to
        // f[16] and -1.000000 in f[17] and f[18].
        const std::size_t channels = serial == 1005 ? 7 : 9;
        for (std::size_t c = 0; c < 9; ++c) {
            if (c < channels) {
                EXPECT_NE(f[10 + c], "-1.000000") << "I" << c + 1;
            } else {
                EXPECT_EQ(f[10 + c], "-1.000000") << "I" << c + 1;
            }
        }
    }
}

}  // namespace
