#include "forward_model/instrument_config.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "records/vmet.h"
#include "support/synthetic_tables.h"

namespace {

using numeric::Vector;

struct Classification {
    std::int64_t serial;
    Vector channels;
    std::vector<std::size_t> aerosol_positions;
    std::int64_t ozone_below, ozone_above;
    double ozone_position, water_vapour_position;
    std::int64_t water_vapour_channel;
};

const Classification kInstruments[] = {
    {1, {425, 492, 610, 780, 880, 940}, {0, 1, 3, 4}, 1, 3, 2, 5, 940},
    {104, {425, 492, 610, 780, 880, 940}, {0, 1, 3, 4}, 1, 3, 2, 5, 940},
    {105, {420, 492, 610, 780, 880, 940}, {0, 1, 3, 4}, 1, 3, 2, 5, 940},
    {111, {420, 492, 610, 780, 880, 940}, {0, 1, 3, 4}, 1, 3, 2, 5, 940},
    // The 950 nm filter takes the place of the 940 nm water-vapour channel.
    {112, {420, 492, 610, 676, 880, 950}, {0, 1, 3, 4}, 1, 3, 2, 5, 950},
    {117, {420, 492, 610, 676, 880, 950}, {0, 1, 3, 4}, 1, 3, 2, 5, 950},
    {118, {420, 492, 610, 676, 880, 940}, {0, 1, 3, 4}, 1, 3, 2, 5, 940},
    {999, {420, 492, 610, 676, 880, 940}, {0, 1, 3, 4}, 1, 3, 2, 5, 940},
    {1000, {365, 420, 492, 610, 676, 880, 940}, {0, 1, 2, 4, 5}, 2, 4, 3, 6, 940},
    {1007, {365, 420, 492, 610, 676, 880, 940}, {0, 1, 2, 4, 5}, 2, 4, 3, 6, 940},
    {1008, {365, 420, 492, 610, 676, 880, 940, 1250, 1550}, {0, 1, 2, 4, 5, 7, 8}, 2, 4, 3, 6, 940},
    {1100, {365, 420, 492, 610, 676, 880, 940, 1250, 1550}, {0, 1, 2, 4, 5, 7, 8}, 2, 4, 3, 6, 940},
};

class InstrumentConfig : public ::testing::Test {
protected:
    records::Data data = testsupport::SyntheticFilterData();
    records::Filter filters = testsupport::FilterViews(data);
    numeric::Table am0_ref = testsupport::FlatAm0(1);

    records::Vmet setUp(std::int64_t serial, double r = 1) {
        records::Vmet v;
        v.inputs.R = r;
        EXPECT_FALSE(forward_model::configureInstrument(v, instrument::DescribeInstrument(serial), filters)) << serial;
        forward_model::initVMET(v, am0_ref);
        forward_model::determineAerosolsChannelIndice(v);
        return v;
    }
};

TEST_F(InstrumentConfig, ClassifiesTheChannelsOfEveryInstrument) {
    for (const auto& c : kInstruments) {
        const auto v = setUp(c.serial);
        const bool direct = c.serial < 1000;
        EXPECT_EQ(v.setup.Channels, c.channels) << c.serial;
        EXPECT_EQ(v.setup.Number_of_vmet_channels, static_cast<std::int64_t>(c.channels.size())) << c.serial;
        ASSERT_EQ(v.results.Number_of_aerosols_channels,
                  static_cast<std::int64_t>(c.aerosol_positions.size())) << c.serial;
        for (std::size_t a = 0; a < c.aerosol_positions.size(); ++a) {
            EXPECT_EQ(v.setup.Aerosols_channel_index[a], static_cast<double>(c.aerosol_positions[a])) << c.serial;
            EXPECT_EQ(v.setup.Aerosols_channels[a], c.channels[c.aerosol_positions[a]]) << c.serial;
        }
        EXPECT_EQ(v.setup.Aerosols_channel_ozone_index_1, c.ozone_below) << c.serial;
        EXPECT_EQ(v.setup.Aerosols_channel_ozone_index_2, c.ozone_above) << c.serial;
        EXPECT_EQ(v.setup.Ozone_channel_index, c.ozone_position) << c.serial;
        EXPECT_EQ(v.setup.Water_vapour_channel_index, c.water_vapour_position) << c.serial;
        EXPECT_EQ(v.setup.Water_vapour_channel, c.water_vapour_channel) << c.serial;
        EXPECT_EQ(v.setup.Ozone_channel, 610) << c.serial;

        // Each synthetic curve holds its centre wavelength / 1000: the channel
        // took its own filter (425 nm vs 420 nm, 950 nm vs 940 nm, ...).
        const std::size_t visible = std::min<std::size_t>(c.channels.size(), 7);
        ASSERT_EQ(v.setup.Filter_transmission.size(), visible) << c.serial;
        ASSERT_EQ(v.setup.Ir_Filter_transmission.size(), c.channels.size() - visible) << c.serial;
        for (std::size_t i = 0; i < c.channels.size(); ++i) {
            const Vector& curve = i < 7 ? v.setup.Filter_transmission[i] : v.setup.Ir_Filter_transmission[i - 7];
            EXPECT_EQ(curve.front(), c.channels[i] / 1000) << c.serial << " channel " << i;
        }
        EXPECT_EQ(v.setup.Filter_wavelength, data.T610nm_10nm[0]) << c.serial;
        EXPECT_EQ(v.setup.Ir_Filter_wavelength, direct ? Vector{} : data.T1250nm_25nm[0]) << c.serial;

        EXPECT_EQ(v.setup.Product_type, direct ? records::InstrumentKind::Direct : records::InstrumentKind::Global);
        EXPECT_EQ(v.setup.Current_threshold, direct ? 0.008 : 0.00001);
        EXPECT_EQ(v.setup.N_half_band, direct ? 30 : 40);
        EXPECT_EQ(v.setup.N_band, direct ? 61 : 81);
        EXPECT_EQ(v.setup.Photodiode_area, direct ? 8.808 : 10.179);
        EXPECT_EQ(v.setup.Ir_Photodiode_area, direct ? 0 : 0.785);
        EXPECT_EQ(v.setup.G_vmet_factor, direct ? 0 : 2);
    }
}

TEST_F(InstrumentConfig, InitialisesTheGridAndTheModelState) {
    const auto v = setUp(120);
    ASSERT_EQ(v.setup.N, 3721);
    ASSERT_EQ(v.results.Wavelength_array.size(), 3721u);
    EXPECT_EQ(v.results.Wavelength_array.front(), 280);
    EXPECT_EQ(v.results.Wavelength_array[220], 500);
    EXPECT_EQ(v.results.Wavelength_array.back(), 4000);
    EXPECT_EQ(v.setup.Default_wavelength_array, v.results.Wavelength_array);
    EXPECT_NE(v.setup.Default_wavelength_array.data(), v.results.Wavelength_array.data());
    const Vector ones = numeric::ArrayOf(1, 3721);
    for (const Vector* a : {&v.results.Rayleigh_transmission, &v.results.Rayleigh_optical_depth, &v.results.Mixed_gases_transmission,
                            &v.results.Trace_gases_transmission, &v.results.Ozone_transmission, &v.results.Aerosols_transmission,
                            &v.results.Water_vapour_transmission}) {
        EXPECT_EQ(*a, ones);
    }
    EXPECT_TRUE(v.results.Aerosols_optical_depth.empty());
    EXPECT_EQ(v.setup.Co2_ppm, 400);
    EXPECT_EQ(v.setup.Loschmidt_constant, 1e19 * 2.6867775);
    EXPECT_EQ(v.setup.Golden_ratio, 0.61803398875);
    EXPECT_EQ(v.results.Alpha_array_um, Vector(4, 0));
    EXPECT_EQ(v.results.Beta_array_um, Vector(4, 0));
}

TEST_F(InstrumentConfig, ScalesTheExtraterrestrialSpectrumToTheDaysDistance) {
    am0_ref = testsupport::FlatAm0(1.5);
    const auto mean = setUp(120, 1);
    EXPECT_EQ(mean.inputs.Am0[0], am0_ref[0]);
    EXPECT_EQ(mean.inputs.Am0[1], am0_ref[1]);
    const auto perihelion = setUp(120, 0.9833);
    EXPECT_EQ(perihelion.inputs.Am0[1][100], 1.5 * std::pow(0.9833, -2.0));
    EXPECT_GT(perihelion.inputs.Am0[1][100], 1.5);
}

TEST_F(InstrumentConfig, ReportsAMissingFilterCurve) {
    filters.T950nm_10nm = nullptr;
    records::Vmet v;
    const auto fault = forward_model::configureInstrument(v, instrument::DescribeInstrument(113), filters);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->text, "atmParam.data: filter curve T950nm_10nm has no row 1");
    EXPECT_FALSE(forward_model::configureInstrument(v, instrument::DescribeInstrument(120), filters));
}

TEST(DetermineAerosolsChannelIndice, NeverWritesPastTheAerosolSlots) {
    records::Vmet v;
    v.setup.Channels = {420, 492, 610, 676, 780, 880, 1020, 940};  // six aerosol channels
    v.results.Number_of_aerosols_channels = 4;
    v.setup.Ozone_channel = 610;
    v.setup.Water_vapour_channel = 940;
    forward_model::determineAerosolsChannelIndice(v);
    EXPECT_EQ(v.setup.Aerosols_channel_index, (Vector{0, 1, 3, 4}));
    EXPECT_EQ(v.setup.Aerosols_channels, (Vector{420, 492, 676, 780}));
    EXPECT_EQ(v.setup.Water_vapour_channel_index, 7);
}

}  // namespace
