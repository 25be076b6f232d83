// The daily spectra file, end to end: quillon with "DailySpectraFile <1>"
// writes one file per day and instrument instead of a CSV per row, and
// varomet-spectra unpacks it into the CSVs a run without the setting
// writes, byte for byte; packing that run's CSVs and unpacking again gives
// them back too. Both instruments, two days, a second raw file of a day
// (merged into its daily file, one row written again) and a time stamp given
// twice in one file (the later row wins, as its CSV replaces the first).
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "e2e/installation.h"
#include "support/tmpfs_mount.h"

namespace {

using e2e::Installation;

const std::vector<std::string> kDirectBright{"600", "1200", "1700", "1800", "1800", "1200"};
const std::vector<std::string> kGlobalBright{"100", "200", "300", "300", "300", "200", "100", "50", "20"};

// A row at stamp (UTC-8) with every channel's light times light.
std::string rawRow(bool direct, const std::string& stamp, double light) {
    std::string row = stamp + ", -8, 20, 84.5" + (direct ? ", 25, 30" : ", 40, 25, 12");
    for (const auto& bright : direct ? kDirectBright : kGlobalBright) {
        char value[32];
        std::snprintf(value, sizeof value, ", %.3f", std::stod(bright) * light);
        row += value;
    }
    return row + "\n";
}

// Rows every 40 minutes from fromHour to toHour, the light changing; the
// third time stamp is given twice, with other light.
std::string rawFile(int serial, int day, int fromHour, int toHour) {
    const bool direct = serial < 1000;
    std::string text = (direct ? e2e::kDirectHeader : e2e::kGlobalHeader) + "\n";
    int k = 0;
    for (int minute = fromHour * 60; minute <= toHour * 60; minute += 40, ++k) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "2021-06-%02d %02d:%02d:00", day, minute / 60, minute % 60);
        text += rawRow(direct, stamp, 0.7 + 0.3 * std::sin(0.9 * k + day + fromHour));
        if (k == 2) text += rawRow(direct, stamp, 0.5);
    }
    return text;
}

std::vector<std::pair<std::string, std::string>> rawFiles(int serial) {
    const std::string sn = "_VMET_Raw_Data_SN" + std::to_string(serial) + ".csv";
    return {{"2021-06-14" + sn, rawFile(serial, 14, 9, 12)}, {"2021-06-15" + sn, rawFile(serial, 15, 8, 11)}};
}

// The second raw file of 15 June, processed by a second run: its first row
// is 11:00, a time stamp of the first file.
std::pair<std::string, std::string> afternoonFile(int serial) {
    return {"2021-06-15b_VMET_Raw_Data_SN" + std::to_string(serial) + ".csv", rawFile(serial, 15, 11, 14)};
}

std::map<std::string, std::string> tree(const Installation& q, const std::string& relative) {
    std::map<std::string, std::string> files;
    for (const auto& name : q.Files(relative)) files[name] = q.Read(relative + "/" + name);
    return files;
}

testsupport::ProgramRun spectraTool(const std::string& mode, const Installation& q) {
    return testsupport::RunProgram(VAROMET_SPECTRA_PROGRAM, {mode, q.folder.string()}, q.folder);
}

TEST(DailySpectraFile, WrittenInsteadOfCsvsAndUnpackedByteForByte) {
    for (const int serial : {107, 1021}) {
        const std::string kind = serial < 1000 ? "Direct" : "Global";
        const std::string sn = serial < 1000 ? "SN107" : "SN1021";
        const Installation csvs(serial, rawFiles(serial));
        const Installation daily(serial, rawFiles(serial), e2e::kSettings + "DailySpectraFile <1>\n");
        for (int pass = 0; pass < 2; ++pass) {
            const auto runs = e2e::runAll({&csvs, &daily});
            for (const auto& run : runs) ASSERT_EQ(testsupport::LoggerMessages(run.output).size(), 0u) << run.output;
            if (pass == 0) {
                csvs.scratch.Write(afternoonFile(serial).first, afternoonFile(serial).second);
                daily.scratch.Write(afternoonFile(serial).first, afternoonFile(serial).second);
            }
        }
        const auto written = tree(csvs, "Processed Data");
        ASSERT_GT(written.size(), 10u);
        // The daily run wrote the same summaries and, for spectra, two files.
        const std::string spectra = kind + "/spectra/";
        EXPECT_EQ(daily.Files("Processed Data/" + spectra),
                  (std::vector<std::string>{"2021-06-14_VMET_Spectra_" + sn + ".nc", "2021-06-15_VMET_Spectra_" + sn + ".nc"}));
        EXPECT_EQ(tree(daily, "Processed Data/" + kind + "/daily summary files"),
                  tree(csvs, "Processed Data/" + kind + "/daily summary files"));

        const auto unpacked = spectraTool("unpack", daily);
        EXPECT_EQ(unpacked.exit_status, 0) << unpacked.output;
        EXPECT_TRUE(tree(daily, "Processed Data") == written) << serial;

        const auto packed = spectraTool("pack", csvs);
        EXPECT_EQ(packed.exit_status, 0) << packed.output;
        // Only the daily files are left of the spectra.
        EXPECT_EQ(csvs.Files("Processed Data/" + spectra),
                  (std::vector<std::string>{"2021-06-14_VMET_Spectra_" + sn + ".nc", "2021-06-15_VMET_Spectra_" + sn + ".nc"}));
        EXPECT_EQ(spectraTool("unpack", csvs).exit_status, 0);
        EXPECT_TRUE(tree(csvs, "Processed Data") == written) << serial;
    }
}

// A full disk fails the daily file: quillon reports it in one line, ends
// with status 0 (the NetCDF library's exit handler, which would crash on the
// failed file, is skipped) and keeps the raw file for the next run.
TEST(DailySpectraFile, AFullDiskKeepsTheRawFileAndEndsWithStatus0) {
    const auto raw = rawFiles(107);
    const Installation q(107, {raw[1]}, e2e::kSettings + "DailySpectraFile <1>\n");
    // Room for the summary, not for the daily file.
    testsupport::TmpfsMount full(q.folder / "Processed Data", "64k");
    if (!full.Mounted()) GTEST_SKIP() << full.Reason();
    const auto run = testsupport::RunProgram(q.program, {}, q.folder);
    EXPECT_EQ(run.exit_status, 0) << run.output;
    const auto messages = testsupport::LoggerMessages(run.output);
    ASSERT_EQ(messages.size(), 1u) << run.output;
    EXPECT_NE(messages[0].find("No space left on device"), std::string::npos) << messages[0];
    EXPECT_EQ(q.Read(raw[1].first), raw[1].second);
    EXPECT_EQ(q.Files("archive"), std::vector<std::string>{});
}

}  // namespace
