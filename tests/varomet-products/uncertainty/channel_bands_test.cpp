// The channels' bands the uncertainty budget weighs, built from a station's
// atmParam.data by the retrieval's own start-up, and the faults that leave
// the budget with its triangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <variant>

#include "support/demo_reference_data.h"
#include "uncertainty/channel_bands.h"

namespace {

const station::UserSettings kGolden{39.74, -105.18, 1650, 1};

// A direct instrument's calibration (SN120: 420, 492, 610, 676, 880, 940 nm).
records::Calibration calibration(double factor, std::size_t channels = 6) {
    records::Calibration c;
    c.SerialNumber = 120;
    c.TempCoefficients.assign(6, 0.05);
    c.CalibrationFactors.assign(channels, factor);
    return c;
}

std::variant<std::vector<uncertainty::ChannelBand>, records::Error> read(const std::filesystem::path& atmParam,
                                                                       const records::Calibration& c) {
    return uncertainty::ReadChannelBands(atmParam, kGolden, instrument::DescribeInstrument(c.SerialNumber), c);
}

TEST(ChannelBands, EachChannelsBandIsItsFilterAboutItsWavelength) {
    auto got = read(testsupport::DemoReferenceData(), calibration(1.0));
    ASSERT_TRUE(std::holds_alternative<std::vector<uncertainty::ChannelBand>>(got))
        << std::get<records::Error>(got).text;
    const auto& bands = std::get<std::vector<uncertainty::ChannelBand>>(got);
    const std::vector<double> nominal{420, 492, 610, 676, 880, 940};
    ASSERT_EQ(bands.size(), nominal.size());
    for (std::size_t k = 0; k < bands.size(); ++k) {
        SCOPED_TRACE(nominal[k]);
        // The filter's weighted centre on the channel and its half maximum
        // 5 nm either side (the demonstration curves' 10 nm FWHM).
        double peak = 0, sum = 0, centre = 0;
        for (const auto& b : bands[k]) {
            peak = std::max(peak, b.weight);
            sum += b.weight;
            centre += b.weight * b.nm;
        }
        ASSERT_GT(sum, 0);
        EXPECT_NEAR(centre / sum, nominal[k], 1.0);
        for (const auto& b : bands[k]) {
            if (std::abs(b.nm - nominal[k]) == 5) {
                EXPECT_NEAR(b.weight / peak, 0.5, 0.05) << b.nm;
            }
        }
    }

    // The calibration factor and the detector's temperature scale a band as
    // a whole, and the budget's weighted means do not see a scale: the
    // bands are built at factor 1 whatever the calibration holds.
    auto scaled = read(testsupport::DemoReferenceData(), calibration(2.5));
    ASSERT_TRUE(std::holds_alternative<std::vector<uncertainty::ChannelBand>>(scaled));
    const auto& other = std::get<std::vector<uncertainty::ChannelBand>>(scaled);
    for (std::size_t k = 0; k < bands.size(); ++k) {
        ASSERT_EQ(other[k].size(), bands[k].size());
        for (std::size_t j = 0; j < bands[k].size(); ++j) EXPECT_EQ(other[k][j].weight, bands[k][j].weight);
    }
}

TEST(ChannelBands, AFaultNamesTheFile) {
    const std::filesystem::path missing = testsupport::DemoReferenceData().parent_path() / "absent" / "atmParam.data";
    struct Case {
        const char* what;
        std::filesystem::path file;
        records::Calibration calibration;
        const char* says;
    };
    const Case cases[] = {
        {"no file", missing, calibration(1.0), ""},
        {"a channel the calibration lacks", testsupport::DemoReferenceData(), calibration(1.0, 5), "channel 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto got = read(c.file, c.calibration);
        ASSERT_TRUE(std::holds_alternative<records::Error>(got));
        const std::string& text = std::get<records::Error>(got).text;
        EXPECT_NE(text.find(c.file.string()), std::string::npos) << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
    }
}

}  // namespace
