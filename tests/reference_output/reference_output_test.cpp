// The reference output: a small simulated dataset of both instruments (a
// direct SN120 and a nine-channel global SN1012 at Golden, Colorado: two
// night rows, sunrise, a late morning to early afternoon with a cloud pass,
// implausible rows, and a second day in a second raw file) is processed by
// the built quillon in batch mode, and the SHA-256 of every file it leaves
// under "Processed Data" and "archive" must match expected.sha256 (the
// format of sha256sum, paths relative to the station folders, prefixed with
// the instrument's kind), with the rows solved on four threads and again on
// one. Every change that is meant to keep quillon's output byte for byte
// keeps this test green.
//
// When the output changes on purpose, regenerate the list and state the
// reason in the commit:
//
//     QUILLON_UPDATE_REFERENCE=1 ctest --test-dir build -R ReferenceOutput
//
// The dataset is made by code at test time: atmparam-build writes the
// demonstration tables, varomet-sim the raw files from a truth file written
// here (fixed noise seed), and a few simulated rows are then made
// implausible by editing one field each.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/installation.h"

namespace {

namespace fs = std::filesystem;

const std::string kSite = "Altitude <1650> m\nLongitude <-105.18> degrees\nLatitude <39.74> degrees\nAutoMode <1>\n";

struct Instrument {
    std::string kind;  // the prefix of its paths in the list
    int serial;
    std::string calibration;
    // Rows made implausible after the simulation: timestamp, index of the
    // comma-separated field to replace, and its new text.
    std::vector<std::tuple<std::string, std::size_t, std::string>> implausible;
};

const Instrument kDirect{
    "direct",
    120,
    R"({"SerialNumber": 120, "Date": "2021-03-15T00:00:00Z", "AdcSlope": 1.02, "AdcIntercept": 0.001,
        "It1CalibrationFactor": 1.0, "ReferenceTemperature": 25.0,
        "TempCoefficients": [0.02, 0.01, 0.01, 0.01, 0.02, 0.05],
        "CalibrationFactors": [1.05, 0.97, 1.0, 1.02, 0.95, 1.1]})",
    {{"2021-06-15 11:50:00", 3, "120"},     // pressure (kPa) out of range
     {"2021-06-15 13:20:00", 8, "-5"}},     // V3 negative
};

const Instrument kGlobal{
    "global",
    1012,
    R"({"SerialNumber": 1012, "Date": "2021-03-15T00:00:00Z", "AdcSlope": 0, "AdcIntercept": 0,
        "It1CalibrationFactor": 0, "ReferenceTemperature": 25.0,
        "TempCoefficients": [0.0005, 0.0003, 0.0002, 0.0002, 0.0002, 0.0003, 0.0005, 0.0008, 0.001],
        "CalibrationFactors": [40, 12, 7, 6.5, 8.5, 7.5, 10, 11, 9]})",
    {{"2021-06-15 11:50:00", 2, "70"},      // ambient temperature (C) out of range
     {"2021-06-15 13:20:00", 11, "-1"}},    // C5 negative (an empty field)
};

// One truth row: time, then the atmosphere, as varomet-sim reads it.
std::string truthRow(const std::string& date, int hour, int minute, double cloud) {
    const double h = hour + minute / 60.0;
    char line[200];
    std::snprintf(line, sizeof line, "%s %02d:%02d:00,-7,%.3f,%.2f,%.4f,1.35,%.1f,%.3f,%.4f\n", date.c_str(), hour,
                  minute, 83.2 - 0.15 * std::sin((h - 6) / 12 * M_PI), 14 + 10 * std::sin((h - 9) / 12 * M_PI),
                  0.06 + 0.05 * std::exp(-std::pow((h - 13) / 2.5, 2)), 316 + 6 * h / 24, 1.1 + 0.5 * h / 24, cloud);
    return line;
}

// 15 June: 04:00 and 04:20 (night), sunrise rows to 05:20, then every 10
// minutes from 11:00 to 14:00 with a cloud pass around 12:40; 16 June: two
// clear rows (a second raw file).
std::string truthFile() {
    std::string text =
        "Timestamp,Time zone (hr),Pressure (kPa),Temperature (C),AOD 500 nm,Angstrom exponent,Ozone (DU),"
        "Water (cm),Cloud transmittance\n";
    for (int minute = 0; minute <= 80; minute += 20) text += truthRow("2021-06-15", 4 + minute / 60, minute % 60, 1);
    const std::map<int, double> cloud = {{100, 0.9}, {110, 0.6}, {120, 0.35}, {130, 0.5}, {140, 0.85}};
    for (int m = 0; m <= 180; m += 10) {
        const auto c = cloud.find(m);
        text += truthRow("2021-06-15", 11 + m / 60, m % 60, c == cloud.end() ? 1 : c->second);
    }
    text += truthRow("2021-06-16", 9, 0, 1);
    text += truthRow("2021-06-16", 9, 30, 1);
    return text;
}

// Replaces field `index` of the row with the given timestamp in the raw files.
void makeImplausible(const fs::path& folder, const std::string& timestamp, std::size_t index,
                     const std::string& value) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find("_VMET_Raw_Data_SN") == std::string::npos) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text, line;
        bool found = false;
        while (std::getline(in, line)) {
            if (line.rfind(timestamp, 0) == 0) {
                auto fields = testsupport::Fields(line);
                ASSERT_LT(index, fields.size());
                fields[index] = value;
                line.clear();
                for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
                found = true;
            }
            text += line + "\n";
        }
        in.close();
        if (found) {
            std::ofstream(entry.path(), std::ios::binary) << text;
            return;
        }
    }
    ADD_FAILURE() << "no raw row at " << timestamp;
}

// A station folder with quillon, the demonstration tables, the site, the
// instrument's calibration and its simulated raw files.
struct Station {
    e2e::Installation install;

    explicit Station(const Instrument& instrument)
        : install(0, {{e2e::calibrationName(instrument.serial), instrument.calibration}, {"truth.csv", truthFile()}},
                  kSite) {
        const std::string cmd = testsupport::shellQuote(VAROMET_SIM_PROGRAM) + " " +
                                testsupport::shellQuote(install.folder.string()) + " " +
                                testsupport::shellQuote((install.folder / "truth.csv").string()) +
                                " --noise 0.001 --seed 1 >/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        for (const auto& [timestamp, index, value] : instrument.implausible) {
            makeImplausible(install.folder, timestamp, index, value);
        }
    }
};

std::string sha256(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string data = bytes.str();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    char byte[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(byte, sizeof byte, "%02x", digest[i]);
        hex += byte;
    }
    return hex;
}

// Relative path (kind/...) -> SHA-256 of every file quillon left under the
// output folders of the station.
std::map<std::string, std::string> outputTree(const Station& station, const std::string& kind) {
    std::map<std::string, std::string> tree;
    for (const char* top : {"Processed Data", "archive"}) {
        for (const auto& name : station.install.Files(top)) {
            tree[kind + "/" + top + "/" + name] = sha256(station.install.folder / top / name);
        }
    }
    return tree;
}

std::string listText(const std::map<std::string, std::string>& tree) {
    std::string text;
    for (const auto& [path, hash] : tree) text += hash + "  " + path + "\n";
    return text;
}

std::map<std::string, std::string> readList(const fs::path& file) {
    std::map<std::string, std::string> tree;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() > 66) tree[line.substr(66)] = line.substr(0, 64);
    }
    return tree;
}

// The paths whose hashes differ, are missing from actual or are extra in it.
std::string differences(const std::map<std::string, std::string>& expected,
                        const std::map<std::string, std::string>& actual) {
    std::string text;
    for (const auto& [path, hash] : expected) {
        const auto a = actual.find(path);
        if (a == actual.end()) {
            text += "  missing:   " + path + "\n";
        } else if (a->second != hash) {
            text += "  differs:   " + path + "\n";
        }
    }
    for (const auto& [path, hash] : actual) {
        if (!expected.count(path)) text += "  unexpected: " + path + "\n";
    }
    return text;
}

TEST(ReferenceOutput, OutputTreeMatchesTheCheckedInListAndRepeats) {
    const Station direct(kDirect), global(kGlobal), directAgain(kDirect), globalAgain(kGlobal);
    ASSERT_FALSE(::testing::Test::HasFailure());
    // The first runs solve rows on four threads, the repeats on one: the
    // batch writes the same bytes whatever its thread count.
    const e2e::Run fourThreads{{}, "", {"QUILLON_THREADS=4"}};
    const e2e::Run oneThread{{}, "", {"QUILLON_THREADS=1"}};
    const auto runs = e2e::runAll({&direct.install, &global.install, &directAgain.install, &globalAgain.install},
                                  {fourThreads, fourThreads, oneThread, oneThread});
    for (const auto& run : runs) {
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_TRUE(testsupport::LoggerMessages(run.output).empty()) << run.output;
    }

    auto tree = outputTree(direct, "direct");
    tree.merge(outputTree(global, "global"));
    auto again = outputTree(directAgain, "direct");
    again.merge(outputTree(globalAgain, "global"));
    EXPECT_EQ(tree, again) << "four threads and one differ:\n" << differences(tree, again);

    for (const char* kind : {"direct", "global"}) {
        const std::string spectra = std::string(kind) + "/Processed Data/" + (kind[0] == 'd' ? "Direct" : "Global") +
                                    "/spectra/20210616/";
        EXPECT_TRUE(tree.count(spectra + "2021-06-16_09-00-00_VMET_Spectrum_SN" +
                               (kind[0] == 'd' ? "120" : "1012") + ".csv"))
            << "the clear rows of the second day give spectra (" << kind << ")";
    }

    if (std::getenv("QUILLON_UPDATE_REFERENCE")) {
        std::ofstream(REFERENCE_LIST, std::ios::binary) << listText(tree);
        std::printf("wrote %zu hashes to %s\n", tree.size(), REFERENCE_LIST);
        return;
    }
    const auto expected = readList(REFERENCE_LIST);
    EXPECT_EQ(expected, tree) << "quillon's output differs from " << REFERENCE_LIST << ":\n"
                              << differences(expected, tree)
                              << "If the change is intended, regenerate the list and give the reason in the commit:\n"
                                 "  QUILLON_UPDATE_REFERENCE=1 ctest --test-dir build -R ReferenceOutput\n";
}

}  // namespace
