// Settings and calibration readers against malformed input: a value or a
// failure, never a crash or a hang.
#include <gtest/gtest.h>

#include <random>

#include "station/calibration_file.h"
#include "station/text_scan.h"
#include "station/user_settings.h"
#include "support/garbage.h"
#include "support/scratch_folder.h"

namespace {

using testsupport::Garbage;

// Feeds hand-made extremes and random bytes to the settings reader, the calibration reader and the
// pattern scanner in turn. Each input is written to a scratch file for the two readers and given
// to ScanText directly. Most results are not compared, since returning at all is the requirement.
TEST(StartUpRobustness, SettingsAndCalibrationFromGarbage) {
    testsupport::ScratchFolder folder;
    std::mt19937 rng(1650);
    // The last entry passes its length of 16 because a plain literal would end at the zero byte
    // inside the brackets.
    std::vector<std::string> inputs = {
        "",
        std::string(3 << 20, 'A'),
        std::string(1 << 20, '\n'),
        std::string(1 << 20, '['),
        std::string(1 << 20, '{'),
        "{\"SerialNumber\": " + std::string(100000, '9') + "}",
        "{\"AdcSlope\": NaN, \"AdcIntercept\": Infinity}",
        "Altitude <NaN> m\nLongitude <Inf> degrees\nLatitude <-nan> degrees\nAutoMode <1>\n",
        std::string("Altitude <1\0> m\n", 16),
    };
    for (int i = 0; i < 60; ++i) inputs.push_back(Garbage(rng, rng() % 2048));
    // Drawing from the characters of JSON, and below from those of the settings lines, gives
    // garbage that can get further into each reader than arbitrary bytes.
    for (int i = 0; i < 60; ++i) inputs.push_back(Garbage(rng, rng() % 256, "{}[]\":,0123456789.eE-+ \ntrufalsn"));
    for (int i = 0; i < 60; ++i) inputs.push_back(Garbage(rng, rng() % 256, "AltiudeLongMo<>%fv0123456789.-+e \t\r\n"));
    for (const auto& content : inputs) {
        const auto path = folder.Write("input", content);
        // Settings or a failure that names the file (a location that is no number).
        const auto settings = station::ReadSettingsFile(path);
        // The file exists, so the one failure allowed here is about a line of it.
        if (const auto* error = std::get_if<records::Error>(&settings)) {
            EXPECT_EQ(error->text.rfind(path.string() + ": line ", 0), 0u) << error->text;
        }
        const auto calibration = station::ReadCalibrationFile(path);
        if (const auto* c = std::get_if<records::Calibration>(&calibration)) {
            station::CheckCalibrationChannels(*c, instrument::DescribeInstrument(c->SerialNumber), "input");
        }
        std::int64_t a = 0, b = 0;
        double f = 0;
        std::string s;
        // The targets follow the pattern's conversions in order and type: two integers, a real and
        // a word.
        const station::ScanTarget targets[] = {&a, &b, &f, &s};
        station::ScanText(content, "%04d-%02d %f,%s", targets);
    }
}

}  // namespace
