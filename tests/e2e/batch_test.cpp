// Batch mode end to end: raw data files beside the program in, spectrum files,
// daily summaries and the archive out, with the console texts around them.
//
// The voltages are made up: they are chosen so that rows do or do not produce
// a spectrum (currents against the 0.008 threshold, the sun above or below the
// horizon), and the tests check the files' names, layouts, formats and the -1
// rules, not the retrieved values.
#include <gtest/gtest.h>

#include <cmath>
#include "support/std_regex.h"

#include "e2e/installation.h"

namespace {

using e2e::Installation;
using testsupport::Fields;
using testsupport::Lines;
using testsupport::LoggerMessages;

const std::string kRule = "-----------------------------------------------------------";
const std::vector<std::string> kClosing{" ", kRule, " ", "All data has been processed, the application will close now."};

// Voltages (mV) that give every channel a current well above the threshold.
const std::string kBright = "600, 1200, 1700, 1800, 1800, 1200";
// The first channel's current, 0.1 / 75 uA, lies below the threshold.
const std::string kDim = "0.1, 1200, 1700, 1800, 1800, 1200";

std::string directRow(const std::string& timestamp, const std::string& volts, const std::string& zone = "-8") {
    return timestamp + ", " + zone + ", 20, 84.5, 25, 30, " + volts + "\n";
}

std::string directFile(const std::vector<std::string>& rows) {
    std::string text = e2e::kDirectHeader + "\n";
    for (const auto& r : rows) text += r;
    return text;
}

std::string rawName(const std::string& date, int serial) {
    return date + "_VMET_Raw_Data_SN" + std::to_string(serial) + ".csv";
}

std::string summaryPath(const std::string& kind, const std::string& name) {
    return "Processed Data/" + kind + "/daily summary files/" + name;
}

std::vector<std::string> banner(int serial) {
    return {" ", kRule, " ", "Quillon - Varomet solar spectrum processing", " ", " ", kRule, " ",
            "The Varomet SN" + std::to_string(serial) + " is detected.", " ", kRule, " "};
}

// The console lines with each progress bar's line replaced by "<bar>" after
// checking that it is the 60-character bar redrawn in place and ends full.
std::vector<std::string> consoleLines(const std::string& output) {
    static const std::regex bar(R"((\r\[[=-]{53}\] [ \d]{2}\d%)+)");
    const std::string full = "\r[" + std::string(53, '=') + "] 100%";
    std::vector<std::string> out;
    for (const auto& line : Lines(output)) {
        if (!line.empty() && line[0] == '\r') {
            EXPECT_TRUE(std::regex_match(line, bar)) << line;
            out.push_back(line.size() >= full.size() && line.substr(line.size() - full.size()) == full ? "<bar>"
                                                                                                        : "<unfinished bar>");
        } else {
            out.push_back(line);
        }
    }
    return out;
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Checks a spectrum file: the header, one line per wavelength 280 ... 4000 nm,
// every value "%.3E".
void expectSpectrumFile(const std::string& text, const std::vector<std::string>& header) {
    const auto rows = Lines(text);
    ASSERT_EQ(rows.size(), 3722u);
    EXPECT_EQ(Fields(rows[0]), header);
    for (std::size_t j = 1; j < rows.size(); ++j) {
        const auto values = Fields(rows[j]);
        ASSERT_EQ(values.size(), header.size()) << "line " << j + 1;
        for (const auto& v : values) ASSERT_TRUE(std::regex_match(v, e2e::kE3)) << "line " << j + 1 << ": " << v;
    }
}

const std::vector<std::string> kDirectSpectrumHeader{"Spectral irradiance from 280-4000nm (W/m2/nm)",
                                                     "Aerosol optical depth", "Ozone transmission",
                                                     "Water vapour transmission"};

const std::vector<std::string> kDirectSummaryHeader{
    "Time stamp", "Time zone (hr)", "Elevation (deg)", "Azimuth (deg)", "Ambient temperature (C)",
    "Ambient pressure (kPa)", "Internal temperature (C)", "Internal humidity (%)", "DNI (W/m2)", "O3 (DU)",
    "H2O (mm)", "AOD 368 nm", "AOD 412 nm", "AOD 500 nm", "AOD 675 nm", "AOD 862 nm", "AOD 1024 nm", "I1 (uA)",
    "I2 (uA)", "I3 (uA)", "I4 (uA)", "I5 (uA)", "I6 (uA)"};

// Rows of a summary file split into fields; every row has the header's count.
std::vector<std::vector<std::string>> summaryTable(const std::string& text) {
    std::vector<std::vector<std::string>> table;
    for (const auto& line : Lines(text)) table.push_back(Fields(line));
    for (const auto& row : table) EXPECT_EQ(row.size(), table.at(0).size()) << text;
    return table;
}

// Direct instruments 107 (four spectrum columns), 145 (five, and the air
// mass in the summary), 118 and its twin 119 (the same channels; 119's ozone
// is corrected for the air mass), and a raw file holding only its header.
TEST(BatchDirect, SpectraSummariesArchiveAndConsole) {
    const std::string day = directFile({directRow("2021-06-15 12:00:00", kBright), directRow("2021-06-15 12:00:05", kDim),
                                        directRow("2021-06-15 02:00:00", kBright)});
    const std::string ozoneDay =
        directFile({directRow("2021-06-15 12:00:00", kBright), directRow("2021-06-15 06:00:00", kBright),
                    directRow("2021-06-15 05:00:00", kBright)});
    const Installation sn107(107, {{rawName("2021-06-15", 107), day}});
    const Installation sn145(145, {{rawName("2021-06-15", 145), day}});
    const Installation sn118(118, {{rawName("2021-06-15", 118), ozoneDay}});
    const Installation sn119(119, {{rawName("2021-06-15", 119), ozoneDay}});
    const Installation headerOnly(107, {{rawName("2021-06-16", 107), e2e::kDirectHeader + "\n"}});
    const auto runs = e2e::runAll({&sn107, &sn145, &sn118, &sn119, &headerOnly});
    for (const auto& run : runs) {
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_GE(run.seconds, testsupport::kPauseSeconds) << "the closing pause";
        EXPECT_EQ(LoggerMessages(run.output).size(), 0u) << run.output;
    }

    // Console: banner, the file, its bar, "File Complete", closing block.
    EXPECT_EQ(consoleLines(runs[0].output),
              concat(concat(banner(107), {"Processing file:  " + rawName("2021-06-15", 107), "<bar>", "File Complete"}),
                     kClosing));

    // Archive: the raw file moved, byte for byte.
    EXPECT_FALSE(sn107.Exists(rawName("2021-06-15", 107)));
    EXPECT_EQ(sn107.Read("archive/" + rawName("2021-06-15", 107)), day);

    // One spectrum file, for the only row that produced a spectrum.
    EXPECT_EQ(sn107.Files("Processed Data/Direct/spectra"),
              std::vector<std::string>{"20210615/2021-06-15_12-00-00_VMET_Spectrum_SN107.csv"});
    expectSpectrumFile(sn107.Read("Processed Data/Direct/spectra/20210615/2021-06-15_12-00-00_VMET_Spectrum_SN107.csv"),
                       kDirectSpectrumHeader);

    // Summary: header, one row per raw row in file order.
    EXPECT_EQ(sn107.Files("Processed Data/Direct/daily summary files"),
              std::vector<std::string>{"2021-06-15_VMET_Data_SN107.csv"});
    const auto table = summaryTable(sn107.Read(summaryPath("Direct", "2021-06-15_VMET_Data_SN107.csv")));
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[0], kDirectSummaryHeader);
    const std::vector<std::string> noSpectrum{"-1.00",      "-1",         "-1.00",      "-1.000E+00", "-1.000E+00",
                                              "-1.000E+00", "-1.000E+00", "-1.000E+00", "-1.000E+00", "-1.000",
                                              "-1.000",     "-1.000",     "-1.000",     "-1.000",     "-1.000"};
    const char* stamps[] = {"2021-06-15 12:00:00", "2021-06-15 12:00:05", "2021-06-15 02:00:00"};
    for (std::size_t r = 1; r < 4; ++r) {
        const auto& row = table[r];
        EXPECT_EQ(row[0], stamps[r - 1]);
        EXPECT_EQ(std::vector<std::string>(row.begin() + 4, row.begin() + 8),
                  (std::vector<std::string>{"20.00", "84.50", "25.00", "30.0"}));
        if (r == 1) {
            EXPECT_TRUE(e2e::isAvailableNumber(row[8])) << row[8] << "DNI of a row with spectrum";
            for (std::size_t c = 11; c < 17; ++c) EXPECT_TRUE(std::regex_match(row[c], e2e::kE3)) << row[c];
            // V / 75 with unit slope.
            EXPECT_EQ(std::vector<std::string>(row.begin() + 17, row.end()),
                      (std::vector<std::string>{"8.000", "16.000", "22.667", "24.000", "24.000", "16.000"}));
        } else {
            EXPECT_EQ(std::vector<std::string>(row.begin() + 8, row.end()), noSpectrum) << r;
        }
    }
    EXPECT_EQ(table[2][2].substr(0, 2), "65") << "a dim row still has its solar position";
    EXPECT_EQ(table[3][2][0], '-') << "the sun below the horizon at 02:00";

    // Serial 145: the air mass after the azimuth, the Rayleigh column in the spectrum.
    const auto table145 = summaryTable(sn145.Read(summaryPath("Direct", "2021-06-15_VMET_Data_SN145.csv")));
    ASSERT_EQ(table145.size(), 4u);
    auto header145 = kDirectSummaryHeader;
    header145.insert(header145.begin() + 4, "Air mass");
    EXPECT_EQ(table145[0], header145);
    const double elevation = std::stod(table145[1][2]);
    EXPECT_NEAR(std::stod(table145[1][4]), 1 / std::sin(elevation * 3.141592653589793 / 180), 0.0015);
    auto spectrumHeader145 = kDirectSpectrumHeader;
    spectrumHeader145.push_back("Rayleigh scattering transmission");
    expectSpectrumFile(sn145.Read("Processed Data/Direct/spectra/20210615/2021-06-15_12-00-00_VMET_Spectrum_SN145.csv"),
                       spectrumHeader145);

    // Serial 119: ozone (DU) x (1.0359 - 0.321 exp(-0.5927 m)) from 12 degrees
    // of elevation; a row without ozone keeps -1. Everything else as 118.
    const auto table118 = summaryTable(sn118.Read(summaryPath("Direct", "2021-06-15_VMET_Data_SN118.csv")));
    const auto table119 = summaryTable(sn119.Read(summaryPath("Direct", "2021-06-15_VMET_Data_SN119.csv")));
    ASSERT_EQ(table118.size(), 4u);
    ASSERT_EQ(table119.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(table145[1].begin() + 5, table145[1].end()),
              std::vector<std::string>(table118[1].begin() + 4, table118[1].end()))
        << "145 as 118 (the same channels) but for the air mass";
    for (std::size_t r = 1; r < 4; ++r) {
        auto a = table118[r];
        auto b = table119[r];
        const double elv = std::stod(a[2]);
        if (r < 3) {
            ASSERT_NE(a[9], "-1") << "the row must carry an ozone value for this check";
            ASSERT_GE(elv, 12);
            const double m = 1 / std::sin(elv * 3.141592653589793 / 180);
            EXPECT_NEAR(std::stod(b[9]), (1.0359 - 0.321 * std::exp(-0.5927 * m)) * std::stod(a[9]), 1.0) << r;
        } else {
            EXPECT_EQ(a[9], "-1");
            EXPECT_EQ(b[9], "-1");
        }
        a[9] = b[9] = "";
        EXPECT_EQ(a, b);
    }

    // A raw file with only its header: summary dated 0-00-00 holding only
    // the header, no spectra, the raw file archived.
    EXPECT_EQ(headerOnly.Read(summaryPath("Direct", "0-00-00_VMET_Data_SN107.csv")),
              testsupport::Lines(sn107.Read(summaryPath("Direct", "2021-06-15_VMET_Data_SN107.csv")))[0] + "\n");
    EXPECT_TRUE(headerOnly.Exists("archive/" + rawName("2021-06-16", 107)));
    EXPECT_FALSE(headerOnly.Exists(rawName("2021-06-16", 107)));
    EXPECT_FALSE(headerOnly.Exists("Processed Data/Direct/spectra"));
    EXPECT_EQ(consoleLines(runs[4].output),
              concat(concat(banner(107), {"Processing file:  " + rawName("2021-06-16", 107), "<bar>", "File Complete"}),
                     kClosing));
}

// Files are found by the serial right-aligned in the name and processed in
// name order; rows crossing midnight go into two date folders; a failure in
// the third file leaves the first two archived and ends the run.
TEST(BatchFiles, OrderMidnightFailuresAndNoData) {
    const std::string june14 = directFile({directRow("2021-06-14 12:00:00", kBright)});
    // Zone +4 at this site puts local midnight near solar noon.
    const std::string acrossMidnight = directFile(
        {directRow("2021-06-15 23:59:50", kBright, "4"), directRow("2021-06-16 00:00:10", kBright, "4")});
    const Installation ordered(107, {{rawName("2021-06-16", 107), acrossMidnight},
                                     {rawName("2021-06-14", 107), june14},
                                     {rawName("2021-06-14", 1070), june14},
                                     {rawName("2021-06-14", 108), june14},
                                     {rawName("2021-06-14", 107) + ".bak", june14}});

    // The third file's spectrum cannot be written: a plain file stands where
    // its date folder would be made.
    const std::string june17 = directFile({directRow("2021-06-17 12:00:00", kBright)});
    const Installation thirdFails(107, {{rawName("2021-06-14", 107), june14},
                                        {rawName("2021-06-15", 107), directFile({directRow("2021-06-15 02:00:00", kBright)})},
                                        {rawName("2021-06-17", 107), june17},
                                        {"Processed Data/Direct/spectra/20210617", "not a folder"}});
    const std::string badRow = directFile({directRow("2021-06-18 12:00:00", "600, 1200, abc, 1800, 1800, 1200")});
    const Installation unreadable(107, {{rawName("2021-06-18", 107), badRow}});

    // Serial 95 looks for "_SN 95.csv"; serial 1021 finds no file at all.
    const Installation sn95(95, {{"2021-06-14_VMET_Raw_Data_SN95.csv", june14}});
    const Installation sn1021(1021);

    const auto runs = e2e::runAll({&ordered, &thirdFails, &unreadable, &sn95, &sn1021});
    for (const auto& run : runs) {
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_GE(run.seconds, testsupport::kPauseSeconds);
    }

    EXPECT_EQ(consoleLines(runs[0].output),
              concat(concat(banner(107), {"Processing file:  " + rawName("2021-06-14", 107), "<bar>", "File Complete",
                                          "Processing file:  " + rawName("2021-06-16", 107), "<bar>", "File Complete"}),
                     kClosing));
    EXPECT_EQ(ordered.Files("archive"), (std::vector<std::string>{rawName("2021-06-14", 107), rawName("2021-06-16", 107)}));
    for (const auto& other : {rawName("2021-06-14", 1070), rawName("2021-06-14", 108), rawName("2021-06-14", 107) + ".bak"}) {
        EXPECT_TRUE(ordered.Exists(other)) << other << " is not a raw file of SN107";
    }
    EXPECT_EQ(ordered.Files("Processed Data/Direct/spectra"),
              (std::vector<std::string>{"20210614/2021-06-14_12-00-00_VMET_Spectrum_SN107.csv",
                                        "20210615/2021-06-15_23-59-50_VMET_Spectrum_SN107.csv",
                                        "20210616/2021-06-16_00-00-10_VMET_Spectrum_SN107.csv"}));
    // The summary is dated by the file's last row.
    EXPECT_EQ(ordered.Files("Processed Data/Direct/daily summary files"),
              (std::vector<std::string>{"2021-06-14_VMET_Data_SN107.csv", "2021-06-16_VMET_Data_SN107.csv"}));
    const auto midnight = summaryTable(ordered.Read(summaryPath("Direct", "2021-06-16_VMET_Data_SN107.csv")));
    ASSERT_EQ(midnight.size(), 3u);
    EXPECT_EQ(midnight[1][0], "2021-06-15 23:59:50");
    EXPECT_EQ(midnight[2][0], "2021-06-16 00:00:10");
    EXPECT_EQ(midnight[1][1], "4.0");

    // Third file fails: the line holding 1, then the logger line; no closing.
    const auto failed = consoleLines(runs[1].output);
    const auto expectedStart =
        concat(banner(107), {"Processing file:  " + rawName("2021-06-14", 107), "<bar>", "File Complete",
                             "Processing file:  " + rawName("2021-06-15", 107), "<bar>", "File Complete",
                             "Processing file:  " + rawName("2021-06-17", 107)});
    ASSERT_EQ(failed.size(), expectedStart.size() + 3) << runs[1].output;
    EXPECT_EQ(std::vector<std::string>(failed.begin(), failed.begin() + expectedStart.size()), expectedStart);
    EXPECT_EQ(failed[expectedStart.size()], "<unfinished bar>");
    EXPECT_EQ(failed[expectedStart.size() + 1], "1");
    const auto messages = LoggerMessages(failed.back());
    ASSERT_EQ(messages.size(), 1u) << runs[1].output;
    EXPECT_NE(messages[0].find("2021-06-17_12-00-00_VMET_Spectrum_SN107.csv"), std::string::npos) << messages[0];
    EXPECT_EQ(thirdFails.Files("archive"), (std::vector<std::string>{rawName("2021-06-14", 107), rawName("2021-06-15", 107)}));
    EXPECT_EQ(thirdFails.Files("Processed Data/Direct/daily summary files"),
              (std::vector<std::string>{"2021-06-14_VMET_Data_SN107.csv", "2021-06-15_VMET_Data_SN107.csv"}));
    EXPECT_EQ(thirdFails.Read(rawName("2021-06-17", 107)), june17) << "the failing file stays in place";

    // A file that cannot be read: one logger line quoting the bad text, no
    // processing line, the file in place, no closing block.
    EXPECT_EQ(consoleLines(runs[2].output).size(), banner(107).size() + 1) << runs[2].output;
    const auto unreadableMessages = LoggerMessages(runs[2].output);
    ASSERT_EQ(unreadableMessages.size(), 1u);
    EXPECT_NE(unreadableMessages[0].find("abc"), std::string::npos) << unreadableMessages[0];
    EXPECT_EQ(unreadable.Read(rawName("2021-06-18", 107)), badRow);
    EXPECT_FALSE(unreadable.Exists("archive"));

    // No raw data: the message with the serial right-aligned, then the closing block.
    EXPECT_EQ(consoleLines(runs[3].output),
              concat(concat(banner(95), {"There is no raw data for the Varomet SN 95. Please place it in the main file "
                                         "directory."}),
                     kClosing));
    EXPECT_EQ(consoleLines(runs[4].output),
              concat(concat(banner(1021), {"There is no raw data for the Varomet SN1021. Please place it in the main "
                                           "file directory."}),
                     kClosing));
}

// Global instruments with nine and seven channels: 19 summary columns, every
// current column filled (-1 for a row without spectrum and for the two
// channels a seven-channel instrument does not have).
std::string globalRow(const std::string& timestamp, const std::string& channels) {
    return timestamp + ", -8, 20, 84.5, 40, 25, 12, " + channels + "\n";
}

const std::string kGlobalBright = "100, 200, 300, 300, 300, 200, 100, 50, 20";

const std::vector<std::string> kGlobalSummaryHeader{
    "Time stamp", "Time zone (hr)", "Elevation (deg)", "Azimuth (deg)", "Ambient temperature (C)",
    "Ambient pressure (kPa)", "Ambient humidity (%)", "Internal temperature (C)", "Internal humidity (%)",
    "Global irradiance (W/m2)", "I1 (nA)", "I2 (nA)", "I3 (nA)", "I4 (nA)", "I5 (nA)", "I6 (nA)", "I7 (nA)",
    "I8 (nA)", "I9 (nA)"};

TEST(BatchGlobal, RowsWithoutSpectrumKeepNineCurrentColumns) {
    const std::string night = e2e::kGlobalHeader + "\n" + globalRow("2021-06-15 02:00:00", kGlobalBright) +
                              globalRow("2021-06-15 12:00:00", "0, 0, 0, 0, 0, 0, 0, 0, 0");
    const Installation sn1021(1021, {{rawName("2021-06-15", 1021), night}});
    const Installation sn1005(1005, {{rawName("2021-06-15", 1005), night}});
    const auto runs = e2e::runAll({&sn1021, &sn1005});
    for (int i = 0; i < 2; ++i) {
        const int serial = i == 0 ? 1021 : 1005;
        const auto& install = i == 0 ? sn1021 : sn1005;
        EXPECT_EQ(consoleLines(runs[i].output),
                  concat(concat(banner(serial), {"Processing file:  " + rawName("2021-06-15", serial), "<bar>",
                                                 "File Complete"}),
                         kClosing));
        const auto table = summaryTable(
            install.Read(summaryPath("Global", "2021-06-15_VMET_Data_SN" + std::to_string(serial) + ".csv")));
        ASSERT_EQ(table.size(), 3u);
        EXPECT_EQ(table[0], kGlobalSummaryHeader);
        for (std::size_t r = 1; r < 3; ++r) {
            EXPECT_EQ(std::vector<std::string>(table[r].begin() + 4, table[r].begin() + 9),
                      (std::vector<std::string>{"20.00", "84.50", "40.0", "25.00", "12.0"}));
            EXPECT_EQ(table[r][9], "-1.00");
            EXPECT_EQ(std::vector<std::string>(table[r].begin() + 10, table[r].end()),
                      std::vector<std::string>(9, "-1.000000"));
        }
        EXPECT_FALSE(install.Exists("Processed Data/Global/spectra"));
        EXPECT_TRUE(install.Exists("archive/" + rawName("2021-06-15", serial)));
    }
}

// Rows with a spectrum: one spectrum column; a seven-channel instrument's
// summary completes I8 and I9 with -1.
TEST(BatchGlobal, RowsWithSpectrum) {
    const std::string day = e2e::kGlobalHeader + "\n" + globalRow("2021-06-15 12:00:00", kGlobalBright);
    const Installation sn1021(1021, {{rawName("2021-06-15", 1021), day}});
    const Installation sn1005(1005, {{rawName("2021-06-15", 1005), day}});
    const auto runs = e2e::runAll({&sn1021, &sn1005});
    for (int i = 0; i < 2; ++i) {
        const int serial = i == 0 ? 1021 : 1005;
        const auto& install = i == 0 ? sn1021 : sn1005;
        EXPECT_EQ(LoggerMessages(runs[i].output).size(), 0u) << runs[i].output;
        const std::string sn = std::to_string(serial);
        expectSpectrumFile(install.Read("Processed Data/Global/spectra/20210615/2021-06-15_12-00-00_VMET_Spectrum_SN" +
                                        sn + ".csv"),
                           {"Spectral irradiance from 280-4000nm (W/m2/nm)"});
        const auto table = summaryTable(install.Read(summaryPath("Global", "2021-06-15_VMET_Data_SN" + sn + ".csv")));
        ASSERT_EQ(table.size(), 2u);
        EXPECT_TRUE(e2e::isAvailableNumber(table[1][9])) << table[1][9];
        const std::size_t channels = serial == 1005 ? 7 : 9;
        for (std::size_t c = 0; c < 9; ++c) {
            if (c < channels) {
                EXPECT_NE(table[1][10 + c], "-1.000000") << serial << " I" << c + 1;
            } else {
                EXPECT_EQ(table[1][10 + c], "-1.000000") << serial << " I" << c + 1;
            }
        }
    }
}

}  // namespace
