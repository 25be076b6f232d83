// The usual bad inputs of an unattended station, each in its own scratch
// installation of a direct instrument with one small raw file: damaged
// reference tables, empty, binary and oversized settings and calibration
// files, NUL bytes, megabyte lines and non-finite or huge numbers.
//
// Whatever the fault, quillon ends in its orderly way (status 0 after the
// closing pause, no sanitizer report) with exactly one logger line or a
// normal run, and the raw file is never lost: it is in the station folder
// or in archive/, byte for byte, never in both.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include "support/std_regex.h"
#include <string>
#include <utility>
#include <vector>

#include "e2e/installation.h"

namespace {

using e2e::Installation;

const std::string kRawName = "2021-06-15_VMET_Raw_Data_SN107.csv";
const std::string kCalibrationName = e2e::calibrationName(107);

std::string directRow(const std::string& time, const std::string& values) {
    return "2021-06-15 " + time + ", -8, " + values + "\n";
}

// Noon with every current above the threshold, noon with a dim channel, and
// a row before sunrise: a spectrum, a summary row without one, and night.
const std::string kRaw = e2e::kDirectHeader + "\n" + directRow("12:00:00", "20, 84.5, 25, 30, 600, 1200, 1700, 1800, 1800, 1200") +
                         directRow("12:00:05", "20, 84.5, 25, 30, 0.1, 1200, 1700, 1800, 1800, 1200") +
                         directRow("02:00:00", "20, 84.5, 25, 30, 600, 1200, 1700, 1800, 1800, 1200");

const std::string kMegabyte(1 << 20, '7');

// What the run must end in; Either where both are sound (a flipped bit in a
// table value is still a valid table, a huge number may be a valid reading).
enum class Outcome { Error, Normal, Either };

struct Case {
    std::string name;
    Outcome outcome;
    // Files written over the installation's own; "atmParam.data" is edited by `damage` instead.
    std::vector<std::pair<std::string, std::string>> files;
    // A change to the demonstration atmParam.data's bytes.
    std::function<void(std::string&)> damage;
    // Text the logger line must hold (the damaged file's name), when not empty.
    std::string named = "";
    // The raw file's bytes.
    std::string raw = kRaw;
};

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The lines that begin like a logger line, whole: testsupport::LoggerMessages would
// run std::regex, which recurses per character, over megabyte lines.
std::vector<std::string> loggerLines(const std::string& output) {
    std::vector<std::string> found;
    for (const auto& line : testsupport::Lines(output)) {
        if (line.rfind("ERROR: ", 0) == 0) found.push_back(line);
    }
    return found;
}

// Runs every case at once (the closing pauses overlap) and checks each.
void runCatalogue(const std::vector<Case>& cases) {
    std::vector<std::unique_ptr<Installation>> installs;
    std::vector<const Installation*> pointers;
    for (const auto& c : cases) {
        auto install = std::make_unique<Installation>(107, std::vector<std::pair<std::string, std::string>>{{kRawName, c.raw}});
        for (const auto& [name, content] : c.files) writeFile(install->folder / name, content);
        if (c.damage) {
            std::string tables = readFile(install->folder / "atmParam.data");
            c.damage(tables);
            writeFile(install->folder / "atmParam.data", tables);
        }
        pointers.push_back(install.get());
        installs.push_back(std::move(install));
    }
    const auto runs = e2e::runAll(pointers);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Installation& install = *installs[i];
        const auto& run = runs[i];
        SCOPED_TRACE(c.name);

        // The orderly end: status 0 after the pause, nothing from a sanitizer.
        EXPECT_EQ(run.exit_status, 0) << run.output.substr(0, 2000);
        EXPECT_GE(run.seconds, testsupport::kPauseSeconds);
        for (const char* report : {"Sanitizer", "runtime error", "terminate called", "Segmentation"}) {
            EXPECT_EQ(run.output.find(report), std::string::npos) << run.output.substr(0, 2000);
        }

        // One clear logger line, or the normal closing words and none.
        const auto logged = loggerLines(run.output);
        const bool completed = run.output.find("All data has been processed") != std::string::npos;
        if (completed) {
            EXPECT_TRUE(logged.empty()) << run.output.substr(0, 2000);
            EXPECT_NE(c.outcome, Outcome::Error) << "ran normally";
        } else {
            ASSERT_EQ(logged.size(), 1u) << run.output.substr(0, 2000);
            ASSERT_LT(logged[0].size(), 1000u) << "a short line, not the input echoed: " << logged[0].substr(0, 300);
            std::smatch m;
            ASSERT_TRUE(std::regex_match(logged[0], m, testsupport::kLoggerLine)) << logged[0];
            const std::string message = m[1];
            EXPECT_FALSE(message.empty());
            if (!c.named.empty()) {
                EXPECT_NE(message.find(c.named), std::string::npos) << message;
            }
            EXPECT_NE(c.outcome, Outcome::Normal) << message;
        }

        // The raw rows: in exactly one place, unchanged; archived only by a completed run.
        const bool inStation = install.Exists(kRawName);
        const bool archived = install.Exists("archive/" + kRawName);
        EXPECT_NE(inStation, archived) << "in the station folder: " << inStation << ", archived: " << archived;
        EXPECT_EQ(archived, completed);
        const std::string rawNow = inStation ? install.Read(kRawName) : install.Read("archive/" + kRawName);
        EXPECT_TRUE(rawNow == c.raw) << "the raw rows changed";
    }
}

Case rawCase(std::string name, Outcome outcome, const std::string& raw) {
    return {std::move(name), outcome, {}, nullptr, kRawName, raw};
}

Case withFiles(std::string name, Outcome outcome, std::vector<std::pair<std::string, std::string>> files,
               std::string named = "") {
    return {std::move(name), outcome, std::move(files), nullptr, std::move(named)};
}

Case damagedTables(std::string name, Outcome outcome, std::function<void(std::string&)> damage) {
    return {std::move(name), outcome, {}, std::move(damage), "atmParam.data"};
}

std::string binaryBytes(std::size_t n) {
    std::string bytes(n, '\0');
    std::uint32_t state = 12345;
    for (auto& b : bytes) {
        state = state * 1664525u + 1013904223u;  // Numerical Recipes' LCG
        b = static_cast<char>(state >> 24);
    }
    return bytes;
}

std::string withNul(std::string text, std::size_t at) {
    text.insert(at, 1, '\0');
    return text;
}

std::string settings(const std::string& altitude, const std::string& longitude, const std::string& latitude) {
    return "Altitude <" + altitude + "> m\nLongitude <" + longitude + "> degrees\nLatitude <" + latitude +
           "> degrees\nAutoMode <1>\n";
}

// Truncated streams fail with the file named; a flipped bit either leaves a
// valid stream with another value or is refused, never read past the end.
TEST(FaultCatalogue, DamagedReferenceTables) {
    std::vector<Case> cases{
        damagedTables("empty atmParam.data", Outcome::Error, [](std::string& s) { s.clear(); }),
    };
    for (const double fraction : {0.0000002, 0.0001, 0.5, 0.999999}) {
        cases.push_back(damagedTables("atmParam.data cut at " + std::to_string(fraction), Outcome::Error,
                                      [fraction](std::string& s) { s.resize(static_cast<std::size_t>(s.size() * fraction)); }));
    }
    for (const double fraction : {0.0, 0.0000005, 0.00001, 0.0002, 0.5, 0.9999995}) {
        cases.push_back(damagedTables("atmParam.data bit flipped at " + std::to_string(fraction), Outcome::Either,
                                      [fraction](std::string& s) {
                                          s[static_cast<std::size_t>(s.size() * fraction)] ^= 0x40;
                                      }));
    }
    runCatalogue(cases);
}

// Settings: the dialogue's refusal (no answer on standard input), a site
// outside the ozone maps, or a location that is no number in its range is
// the one line.
TEST(FaultCatalogue, BadSettings) {
    const std::string site = e2e::kSettings;
    runCatalogue({
        withFiles("empty settings", Outcome::Error, {{"user_settings.ini", ""}}),
        withFiles("binary settings", Outcome::Error, {{"user_settings.ini", binaryBytes(4096)}}),
        withFiles("NUL in the altitude", Outcome::Either, {{"user_settings.ini", withNul(site, 11)}}),
        withFiles("NUL in every line", Outcome::Error,
                  {{"user_settings.ini", std::string("\0\n\0\n\0\n\0\n", 8)}}),
        withFiles("1 MB first line", Outcome::Error, {{"user_settings.ini", "Altitude <" + kMegabyte + "> m\n" + site}}),
        withFiles("NaN latitude", Outcome::Error, {{"user_settings.ini", settings("1650", "-116.5", "nan")}},
                  "user_settings.ini: line 3"),
        withFiles("infinite longitude", Outcome::Error, {{"user_settings.ini", settings("1650", "inf", "47.25")}},
                  "user_settings.ini: line 2"),
        withFiles("decimal comma", Outcome::Error, {{"user_settings.ini", settings("1650", "-116.5", "47,25")}},
                  "user_settings.ini: line 3"),
        withFiles("1e308 latitude", Outcome::Error, {{"user_settings.ini", settings("1650", "-116.5", "1e308")}}),
        withFiles("1e308 altitude", Outcome::Error, {{"user_settings.ini", settings("1e308", "-116.5", "47.25")}},
                  "user_settings.ini: line 1"),
    });
}

// Calibration files that are no JSON object of the right types fail with the
// file named, in a short line however long the bad token.
TEST(FaultCatalogue, BadCalibration) {
    const std::string json = e2e::calibrationJson(107);
    const std::string slope = "\"AdcSlope\": 1";
    auto withSlope = [&](const std::string& value) {
        std::string text = json;
        return text.replace(text.find(slope), slope.size(), "\"AdcSlope\": " + value);
    };
    runCatalogue({
        withFiles("empty calibration", Outcome::Error, {{kCalibrationName, ""}}, kCalibrationName),
        withFiles("binary calibration", Outcome::Error, {{kCalibrationName, binaryBytes(4096)}}, kCalibrationName),
        withFiles("NUL in the calibration", Outcome::Error, {{kCalibrationName, withNul(json, json.find(slope) + 5)}},
                  kCalibrationName),
        withFiles("1 MB number", Outcome::Either, {{kCalibrationName, withSlope(kMegabyte)}}),
        // Valid JSON: processed, unless a cap on the calibration's size refuses it.
        withFiles("1 MB line of an unknown key", Outcome::Either,
                  {{kCalibrationName, "{\"Note\": \"" + kMegabyte + "\", " + json.substr(1)}}),
        withFiles("NaN slope", Outcome::Error, {{kCalibrationName, withSlope("NaN")}}, kCalibrationName),
        withFiles("infinite slope", Outcome::Error, {{kCalibrationName, withSlope("Infinity")}}, kCalibrationName),
        withFiles("1e308 slope", Outcome::Either, {{kCalibrationName, withSlope("1e308")}}),
        withFiles("zero calibration factor", Outcome::Error,
                  {{kCalibrationName, json.substr(0, json.rfind('[') + 1) + "0, 1, 1, 1, 1, 1]}"}}, kCalibrationName),
        withFiles("1e309 slope", Outcome::Either, {{kCalibrationName, withSlope("1e309")}}),
    });
}

// Raw files: a row that cannot be read refuses the whole file, which stays
// where it is; readings that are merely implausible are processed.
TEST(FaultCatalogue, BadRawRows) {
    auto withRow = [](const std::string& values) {
        return kRaw + directRow("12:01:00", values);
    };
    runCatalogue({
        rawCase("empty raw file", Outcome::Error, ""),
        rawCase("binary raw file", Outcome::Error, binaryBytes(4096)),
        rawCase("NUL in a row", Outcome::Error, withNul(kRaw, kRaw.size() - 10)),
        rawCase("NUL in the header", Outcome::Either, withNul(kRaw, 3)),
        rawCase("1 MB timestamp", Outcome::Error, kRaw + "2021-06-15 12:01:00" + kMegabyte + ", -8, 20, 84.5, 25, 30, 1, 1, 1, 1, 1, 1\n"),
        rawCase("1 MB field", Outcome::Error, withRow("20, 84.5, 25, 30, " + kMegabyte + ", 1, 1, 1, 1, 1")),
        rawCase("1 MB line of extra fields", Outcome::Either,
                kRaw + directRow("12:01:00", "20, 84.5, 25, 30, 600, 1200, 1700, 1800, 1800, 1200, " + kMegabyte)),
        rawCase("NaN pressure", Outcome::Either, withRow("20, nan, 25, 30, 600, 1200, 1700, 1800, 1800, 1200")),
        rawCase("infinite voltage", Outcome::Either, withRow("20, 84.5, 25, 30, inf, 1200, 1700, 1800, 1800, 1200")),
        rawCase("1e308 temperature and voltages", Outcome::Either,
                withRow("1e308, 84.5, 25, 30, 1e308, 1e308, 1700, 1800, 1800, -1e308")),
        rawCase("1e309 voltage", Outcome::Either, withRow("20, 84.5, 25, 30, 1e309, 1200, 1700, 1800, 1800, 1200")),
        // Beyond the logger's range: an implausible row, processed as one.
        rawCase("1e30 voltages", Outcome::Normal, withRow("20, 84.5, 25, 30, 1e30, 1e30, 1e30, 1e30, 1e30, 1e30")),
        rawCase("time zone 99", Outcome::Error, kRaw + "2021-06-15 12:01:00, 99, 20, 84.5, 25, 30, 1, 1, 1, 1, 1, 1\n"),
    });
}

}  // namespace
