// Reading user_settings.ini and the confirmation dialogue.
#include <gtest/gtest.h>

#include <sstream>

#include "station/user_settings.h"
#include "support/scratch_folder.h"

namespace {

using station::ReadSettingsFile;
using station::UserSettings;

UserSettings read(const std::string& content) {
    testsupport::ScratchFolder folder;
    auto result = ReadSettingsFile(folder.Write("user_settings.ini", content));
    if (auto* e = std::get_if<records::Error>(&result)) ADD_FAILURE() << e->text;
    return std::get_if<UserSettings>(&result) ? std::get<UserSettings>(result) : UserSettings{};
}

const std::string kSettings = "Altitude <1650> m\nLongitude <-116.5> degrees\nLatitude <47.25> degrees\nAutoMode <1>\n";

// The daily spectra file is asked for by the first line after the fourth
// that begins with DailySpectraFile; the four site lines keep their places.
TEST(UserSettingsFile, DailySpectraFileAfterTheFourthLine) {
    const std::string crlf = "Altitude <1650> m\r\nLongitude <-116.5> degrees\r\nLatitude <47.25> degrees\r\nAutoMode <1>\r\n";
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
    const auto s = read(fits + "Longitude <2> degrees\nLatitude <3> degrees\nAutoMode <1>\n");
    EXPECT_EQ(s.Altitude, 1650);
    EXPECT_EQ(s.AutoMode, 1);
    const std::string tooLong = "Longitude <2> degrees" + std::string(limit, ' ') + "\n";
    const auto cut = read("Altitude <1650> m\n" + tooLong + "Latitude <3> degrees\nAutoMode <1>\n");
    EXPECT_EQ(cut.Altitude, 1650);
    EXPECT_EQ(cut.Longitude, 0);
    EXPECT_EQ(cut.Latitude, 0);
    EXPECT_EQ(cut.AutoMode, 0);
}

TEST(UserSettingsFile, MissingFileAndFolderAreFailures) {
    testsupport::ScratchFolder folder;
    auto missing = ReadSettingsFile(folder.path() / "user_settings.ini");
    ASSERT_TRUE(std::holds_alternative<records::Error>(missing));
    EXPECT_EQ(std::get<records::Error>(missing).text,
              "open " + (folder.path() / "user_settings.ini").string() + ": No such file or directory");
    std::filesystem::create_directory(folder.path() / "dir.ini");
    auto directory = ReadSettingsFile(folder.path() / "dir.ini");
    ASSERT_TRUE(std::holds_alternative<records::Error>(directory));
    EXPECT_NE(std::get<records::Error>(directory).text.find("dir.ini"), std::string::npos);
}

TEST(SettingsDialogue, TextsAndAnswers) {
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
