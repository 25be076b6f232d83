// Matching lines against patterns of literals and conversions.
#include <gtest/gtest.h>

#include "station/text_scan.h"
#include "station/user_settings.h"

namespace {

using station::ParseSettingsLines;

TEST(SettingsLines, EachLineByItsPattern) {
    struct Case {
        std::array<std::string, 4> lines;
        double altitude, longitude, latitude;
        std::int64_t autoMode;
    };
    const Case cases[] = {
        {{"Altitude <1650> m", "Longitude <-116.5> degrees", "Latitude <47.25> degrees", "AutoMode <1>"},
         1650, -116.5, 47.25, 1},
        // A number is kept as soon as it is read, whatever follows.
        {{"Altitude <1650>m", "Longitude <7.5", "Latitude <1e1>>> degrees junk", "AutoMode <3>x"}, 1650, 7.5, 10, 3},
        // Blanks: a pattern space matches several blanks or the end of the line; blanks before the number are skipped.
        {{"Altitude\t\t<  12.5> \t m", "Longitude", "Latitude < -3 >", "AutoMode < -2>"}, 12.5, 0, -3, -2},
        // Lines out of place, wrong case, leading blanks, missing brackets, missing lines.
        {{"Latitude <47> degrees", "longitude <8> degrees", " Latitude <47> degrees", "AutoMode 1"}, 0, 0, 0, 0},
        {{"0", "0", "0", "0"}, 0, 0, 0, 0},
        {{"Altitude <> m", "Longitude <+.5> degrees", "Latitude <NaN> degrees", "AutoMode <1.5>"}, 0, 0.5, 0, 1},
        {{"Altitude <1e999> m", "Longitude <0x10> degrees", "Latitude <5e-400>", "AutoMode <99999999999999999999>"},
         0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const auto s = ParseSettingsLines(c.lines);
        EXPECT_EQ(s.Altitude, c.altitude) << c.lines[0];
        EXPECT_EQ(s.Longitude, c.longitude) << c.lines[1];
        EXPECT_EQ(s.Latitude, c.latitude) << c.lines[2];
        EXPECT_EQ(s.AutoMode, c.autoMode) << c.lines[3];
    }
}

TEST(TextScan, WidthLimitedIntegersAndWords) {
    std::int64_t a = 0, b = 0;
    double f = 0;
    std::string word;
    const station::ScanTarget targets[] = {&a, &b, &f, &word};
    EXPECT_EQ(station::ScanText("20215-1,x", "%04d%02d,%f,%s", targets), 2u);
    EXPECT_EQ(a, 2021);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(station::ScanText("1-2, 3.5e1,out.csv,cal.json more", "%04d-%02d,%f,%s", targets), 4u);
    EXPECT_EQ(f, 35);
    EXPECT_EQ(word, "out.csv,cal.json");
    word = "kept";
    EXPECT_EQ(station::ScanText("1-2,3, x", "%04d-%02d,%f,%s", targets), 3u);
    EXPECT_EQ(word, "kept");
}

}  // namespace
