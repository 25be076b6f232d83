// Reading user_settings.ini and the confirmation dialogue.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "station/user_settings.h"
#include "support/scratch_folder.h"

namespace {

using station::ReadSettingsFile;
using station::UserSettings;

// Runs settings texts through ReadSettingsFile by way of real files in a scratch folder, then
// checks the confirmation dialogue on string streams. The first four lines of a file are read by
// position, later lines can only add the daily spectra setting, and a setting that is not found
// stays 0. read() is for contents that must be accepted: a failure is recorded and replaced by
// default settings, so the caller's comparisons still run. Tests that expect a failure call
// ReadSettingsFile themselves.
UserSettings read(const std::string& content) {
    testsupport::ScratchFolder folder;
    auto result = ReadSettingsFile(folder.Write("user_settings.ini", content));
    if (auto* e = std::get_if<records::Error>(&result)) ADD_FAILURE() << e->text;
    return std::get_if<UserSettings>(&result) ? std::get<UserSettings>(result) : UserSettings{};
}

// None of the four values is 0, so a line that was not read shows up in the comparisons. The
// closing line feed lets the cases append further lines directly.
const std::string kSettings = "Altitude <1650> m\nLongitude <-116.5> degrees\nLatitude <47.25> degrees\nAutoMode <1>\n";

// The daily spectra file is asked for by the first line after the fourth
// that begins with DailySpectraFile; the four site lines keep their places.
TEST(UserSettingsFile, DailySpectraFileAfterTheFourthLine) {
    const std::string crlf = "Altitude <1650> m\r\nLongitude <-116.5> degrees\r\nLatitude <47.25> degrees\r\nAutoMode <1>\r\n";
    // The first line that begins with the name decides, even if no number can be read from it:
    // DailySpectraFile<1> lacks the blank, gives 0 and hides the correct line below it. A leading
    // blank means the line does not begin with the name, a third line is taken as the latitude's
    // place, and the line of 70000 characters ends the reading before the setting is reached.
    const struct {
        std::string content;
        std::int64_t daily;
    } cases[] = {
        {kSettings, 0},
        {kSettings + "DailySpectraFile <1>\n", 1},
        {kSettings + "DailySpectraFile <1>", 1},
        {crlf + "DailySpectraFile <1>\r\n", 1},
        {kSettings + "\n# notes\nDailySpectraFile <2>\n", 2},
        {kSettings + "DailySpectraFile <0>\nDailySpectraFile <1>\n", 0},
        {kSettings + "DailySpectraFile<1>\nDailySpectraFile <1>\n", 0},
        {kSettings + " DailySpectraFile <1>\n", 0},
        {"Altitude <1650> m\nLongitude <-116.5> degrees\nDailySpectraFile <1>\nAutoMode <1>\n", 0},
        {kSettings + std::string(70000, 'x') + "\nDailySpectraFile <1>\n", 0},
    };
    for (const auto& c : cases) {
        const auto s = read(c.content);
        EXPECT_EQ(s.DailySpectraFile, c.daily) << c.content.substr(0, 200);
        EXPECT_EQ(s.Altitude, 1650) << c.content.substr(0, 200);
        EXPECT_EQ(s.AutoMode, 1) << c.content.substr(0, 200);
    }
}

TEST(UserSettingsFile, LineEndingsMissingAndExtraLines) {
    // Neither the kind of line ending nor a missing last line feed matters, and a fifth line
    // AutoMode <0> does not override the fourth.
    for (const std::string& content : {kSettings, std::string("Altitude <1650> m\r\nLongitude <-116.5> degrees\r\n"
                                                              "Latitude <47.25> degrees\r\nAutoMode <1>\r\n"),
                                       kSettings + "\n", kSettings + "AutoMode <0>\nanything\n",
                                       kSettings.substr(0, kSettings.size() - 1)}) {
        const auto s = read(content);
        EXPECT_EQ(s.Altitude, 1650) << content;
        EXPECT_EQ(s.Longitude, -116.5) << content;
        EXPECT_EQ(s.Latitude, 47.25) << content;
        EXPECT_EQ(s.AutoMode, 1) << content;
    }
    const auto bom = read("\xEF\xBB\xBF" + kSettings);  // UTF-8 byte-order mark of Windows editors
    EXPECT_EQ(bom.Altitude, 1650);
    EXPECT_EQ(bom.AutoMode, 1);
    // A file that ends early is accepted, even an empty one; the settings it does not reach stay
    // 0.
    const auto threeLines = read("Altitude <1650> m\nLongitude <-116.5> degrees\nLatitude <47.25> degrees\n");
    EXPECT_EQ(threeLines.Latitude, 47.25);
    EXPECT_EQ(threeLines.AutoMode, 0);
    const auto empty = read("");
    EXPECT_EQ(empty.Altitude, 0);
    EXPECT_EQ(empty.AutoMode, 0);
}

TEST(UserSettingsFile, ALineLongerThanTheLimitEndsTheReading) {
    const std::size_t limit = station::kMaxSettingsLine;
    // The longest line that fits: its text and the line feed make the limit.
    const std::string fits = "Altitude <1650> m" + std::string(limit - 1 - 17, ' ') + "\n";
    // The 17 characters of the setting, limit - 18 blanks and the line feed add up to exactly the
    // limit, so this line and those after it are read.
    const auto s = read(fits + "Longitude <2> degrees\nLatitude <3> degrees\nAutoMode <1>\n");
    EXPECT_EQ(s.Altitude, 1650);
    EXPECT_EQ(s.AutoMode, 1);
    const std::string tooLong = "Longitude <2> degrees" + std::string(limit, ' ') + "\n";
    // The overlong line is dropped whole, although its number stands at the front, and the lines
    // after it are lost too. This is not a failure: the altitude read before it is kept.
    const auto cut = read("Altitude <1650> m\n" + tooLong + "Latitude <3> degrees\nAutoMode <1>\n");
    EXPECT_EQ(cut.Altitude, 1650);
    EXPECT_EQ(cut.Longitude, 0);
    EXPECT_EQ(cut.Latitude, 0);
    EXPECT_EQ(cut.AutoMode, 0);
}

TEST(UserSettingsFile, MissingFileAndFolderAreFailures) {
    testsupport::ScratchFolder folder;
    auto missing = ReadSettingsFile(folder.path() / "user_settings.ini");
    // std::get throws on the wrong alternative, so the test stops here if the missing file was
    // accepted.
    ASSERT_TRUE(std::holds_alternative<records::Error>(missing));
    EXPECT_EQ(std::get<records::Error>(missing).text,
              "open " + (folder.path() / "user_settings.ini").string() + ": No such file or directory");
    // A folder of that name exists but cannot be read as a file; the message has to name it, and
    // its wording is left open.
    std::filesystem::create_directory(folder.path() / "dir.ini");
    auto directory = ReadSettingsFile(folder.path() / "dir.ini");
    ASSERT_TRUE(std::holds_alternative<records::Error>(directory));
    EXPECT_NE(std::get<records::Error>(directory).text.find("dir.ini"), std::string::npos);
}

// A location line that names its setting must hold a number in the
// setting's range, written with a decimal point: anything else would put the
// station somewhere else without a word. The failure names file, line, text.
TEST(UserSettingsFile, ALocationThatIsNoNumberOrOutOfRangeFailsTheFile) {
    struct Case {
        std::string line;
        std::size_t at;        // 0: accepted
        const char* expected;  // the failure after "<path>: line <at>: "
    };
    // The limits themselves are accepted: -90, 180 and -500 pass. A missing closing bracket does
    // no harm, as the number is complete before it. The escape character in the altitude must come
    // out as a question mark, so that the message cannot send control codes to a terminal.
    const Case cases[] = {
        {"Latitude <nan> degrees", 3, "Latitude \"nan\": Latitude takes a decimal number of degrees from -90 to 90"},
        {"Latitude <1e400> degrees", 3, "Latitude \"1e400\": Latitude takes"},
        {"Latitude <39,74> degrees", 3,
         "Latitude \"39,74\": a decimal comma; Latitude takes a decimal number of degrees from -90 to 90, with a "
         "point before its decimals"},
        {"Latitude <90.001> degrees", 3, "Latitude \"90.001\": Latitude takes"},
        {"Latitude <> degrees", 3, "Latitude \"\": Latitude takes"},
        {"Longitude <-180.5> degrees", 2, "Longitude \"-180.5\": Longitude takes a decimal number of degrees from -180 to 180"},
        {"Longitude <0x10> degrees", 2, "Longitude \"0x10\": Longitude takes"},
        {"Altitude <9001> m", 1, "Altitude \"9001\": Altitude takes a decimal number of metres from -500 to 9000"},
        {"Altitude <1650\x1b[2J> m", 1, "Altitude \"1650?[2J\": Altitude takes"},
        {"Latitude <-90> degrees", 0, nullptr},
        {"Longitude < 180 degrees", 0, nullptr},
        {"Altitude <-500>m", 0, nullptr},
        {"latitude <nan> degrees", 0, nullptr},  // not the latitude's line: 0, as before
    };
    for (const auto& c : cases) {
        std::array<std::string, 4> lines{"Altitude <1650> m", "Longitude <-116.5> degrees", "Latitude <47.25> degrees",
                                         "AutoMode <1>"};
        // The line goes to the place of the setting it names, so a failure is reported at slot +
        // 1. The lower-case latitude matches neither test and lands in the third place, where it
        // is to be passed over.
        const std::size_t slot = c.line.rfind("Alt", 0) == 0 ? 0 : (c.line.rfind("Lon", 0) == 0 ? 1 : 2);
        lines[slot] = c.line;
        testsupport::ScratchFolder folder;
        const auto path = folder.Write("user_settings.ini", lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" + lines[3]);
        const auto result = ReadSettingsFile(path);
        if (c.at == 0) {
            EXPECT_TRUE(std::holds_alternative<UserSettings>(result)) << c.line;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<records::Error>(result)) << c.line;
        const std::string prefix = path.string() + ": line " + std::to_string(c.at) + ": ";
        // The message is cut to the length of the expected text, so a case may give just the
        // beginning of it.
        EXPECT_EQ(std::get<records::Error>(result).text.substr(0, prefix.size() + std::strlen(c.expected)),
                  prefix + c.expected);
    }
}

TEST(SettingsDialogue, TextsAndAnswers) {
    // The values are given in field order: latitude, longitude, altitude, AutoMode. The altitude
    // of a million shows that the dialogue prints 1e+06 rather than 1000000.
    UserSettings s{47.25, -116.5, 1e6, 0};
    std::istringstream in("y\n");
    std::ostringstream out;
    EXPECT_TRUE(station::ConfirmSettings(s, "Please verify your location settings:", in, out));
    EXPECT_EQ(out.str(),
              " \n                ******* Settings *******\n \nPlease verify your location settings:\n"
              "Altitude: 1e+06 meters\n"
              "Longitude: -116.5 degrees (\"-\" for West and \"+\" for East)\n"
              "Latitude: 47.25 degrees (\"-\" for South and \"+\" for North)\n \nProceed (y/n): ");

    struct Case {
        const char* answer;
        bool accepted;
    };
    // The first word of the first line must be exactly a small y. Blanks before it, words after it
    // and a carriage return are ignored, while yes and Y decline. An empty line or the end of
    // input declines as well, and a y on the second line comes too late.
    const Case cases[] = {{"y\n", true},     {"   y\n", true}, {"\ty and more\n", true}, {"y\r\n", true},
                          {"y", true},       {"Y\n", false},   {"yes\n", false},        {"n\n", false},
                          {"\n", false},     {"", false},      {" \n y\n", false}};
    for (const auto& c : cases) {
        std::istringstream answer(c.answer);
        std::ostringstream ignored;
        EXPECT_EQ(station::ConfirmSettings(s, "x", answer, ignored), c.accepted) << c.answer;
    }
}

}  // namespace
