#include "atmosphere/channel_band.h"
#include "records/vmet.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using atmosphere::ChannelBandWeights;

// A 10-point grid: Am0 2, two transmittances 0.5 and 0.25, the channel's
// responsivity 1, 2, 3.
records::Vmet smallRecord() {
    records::Vmet v;
    v.inputs.Am0 = {numeric::ArrayOf(0, 10), numeric::ArrayOf(2, 10)};
    v.results.Rayleigh_transmission = numeric::ArrayOf(0.5, 10);
    v.results.Ozone_transmission = numeric::ArrayOf(0.25, 10);
    v.setup.Channel_responsivity = {{1, 2, 3}};
    return v;
}

TEST(ChannelBand, WeightsAreAm0TimesAreaTimesTheTransmittancesTimesTheResponsivity) {
    const auto v = smallRecord();
    std::array<double, 3> w{};
    ASSERT_TRUE(ChannelBandWeights(v.setup, v.inputs, 0, 3, 7, 3,
                                   {&v.results.Rayleigh_transmission, &v.results.Ozone_transmission}, w.data()));
    EXPECT_EQ(w, (std::array<double, 3>{0.75, 1.5, 2.25}));
}

TEST(ChannelBand, ABandOutsideTheDataLeavesTheWeightsAlone) {
    auto shortOzone = smallRecord();
    shortOzone.results.Ozone_transmission.resize(9);
    struct Case { const char* what; records::Vmet v; std::size_t channel; std::int64_t first; };
    const Case cases[] = {
        {"band before the grid", smallRecord(), 0, -1},
        {"band beyond the grid", smallRecord(), 0, 8},
        {"no such channel", smallRecord(), 1, 0},
        {"a transmittance shorter than the band", shortOzone, 0, 7},
    };
    for (const auto& c : cases) {
        std::array<double, 3> w{-1, -1, -1};
        EXPECT_FALSE(ChannelBandWeights(c.v.setup, c.v.inputs, c.channel, 1, c.first, 3,
                                        {&c.v.results.Rayleigh_transmission, &c.v.results.Ozone_transmission}, w.data()))
            << c.what;
        EXPECT_EQ(w, (std::array<double, 3>{-1, -1, -1})) << c.what;
    }
}

}  // namespace
