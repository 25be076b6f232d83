#include "atmosphere/aerosol_extinction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "atmosphere/airmass.h"
#include "support/synthetic_vmet.h"

namespace {

using atmosphere::AerosolsExtinction;

double law(double alpha, double beta, std::size_t i) { return std::pow((280.0 + i) / 1000, -alpha) * beta; }

records::Vmet bandsRecord() {
    const auto atm = testsupport::syntheticAtmosphere();
    auto v = testsupport::syntheticDirectVmet(atm);
    v.results.Alpha_array_um = {1.0, 1.5, 2.0, 0};
    v.results.Beta_array_um = {0.1, 0.05, 0.02, 0};
    return v;
}

TEST(AerosolsExtinction, DirectBandsCoverTheWholeGrid) {
    // Aerosol channels 420, 492, 676, 880 nm: boundaries at grid indices 212, 396.
    auto v = bandsRecord();
    v.results.Number_of_aerosols_channels = 3;
    AerosolsExtinction(v.setup, 45, v.results);
    EXPECT_EQ(v.results.Aerosols_optical_depth[0], law(1.0, 0.1, 0));  // extrapolated to 280 nm
    EXPECT_EQ(v.results.Aerosols_optical_depth[211], law(1.0, 0.1, 211));
    EXPECT_EQ(v.results.Aerosols_optical_depth[212], law(1.5, 0.05, 212));  // 492 nm opens the upper band
    EXPECT_EQ(v.results.Aerosols_optical_depth[3720], law(1.5, 0.05, 3720));

    v.results.Number_of_aerosols_channels = 4;
    AerosolsExtinction(v.setup, 45, v.results);
    EXPECT_EQ(v.results.Aerosols_optical_depth[395], law(1.5, 0.05, 395));
    EXPECT_EQ(v.results.Aerosols_optical_depth[396], law(2.0, 0.02, 396));
    EXPECT_EQ(v.results.Aerosols_optical_depth[3720], law(2.0, 0.02, 3720));
    const double m = atmosphere::calculateAirmass(atmosphere::Constituent::Aerosols, 45, records::InstrumentKind::Direct);
    EXPECT_EQ(v.results.Aerosols_transmission[1000], std::exp((-m) * v.results.Aerosols_optical_depth[1000]));
}

TEST(AerosolsExtinction, NegativeInfraredExponentFlattensAndBlends) {
    auto v = bandsRecord();
    v.results.Number_of_aerosols_channels = 4;
    v.results.Alpha_array_um[2] = -0.5;
    ASSERT_TRUE(atmosphere::checkAerosolInfraredExtinction(v.results));
    AerosolsExtinction(v.setup, 45, v.results);
    EXPECT_EQ(v.results.Alpha_array_um[3], 0.01);
    EXPECT_EQ(v.results.Beta_array_um[3], 0.02);
    const double y1 = law(-0.5, 0.02, 700);
    const double y2 = law(0.01, 0.02, 870);
    EXPECT_EQ(v.results.Aerosols_optical_depth[699], law(-0.5, 0.02, 699));
    EXPECT_NEAR(v.results.Aerosols_optical_depth[700], y1, 1e-15);
    EXPECT_NEAR(v.results.Aerosols_optical_depth[870], y1 + 170 * (y2 - y1) / 171, 1e-15);
    EXPECT_NEAR(v.results.Aerosols_optical_depth[871], y2, 1e-15);  // the line ends one step past 1150 nm
    EXPECT_EQ(v.results.Aerosols_optical_depth[872], law(0.01, 0.02, 872));
    EXPECT_EQ(v.results.Aerosols_optical_depth[3720], law(0.01, 0.02, 3720));

    v.results.Alpha_array_um[2] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(atmosphere::checkAerosolInfraredExtinction(v.results));
}

TEST(AerosolsExtinction, GlobalSevenChannelVariantContinuesTheVisibleLaw) {
    auto v = bandsRecord();
    v.setup.Product_type = records::InstrumentKind::Global;
    v.setup.Channels = {365, 420, 492, 610, 676, 880, 940, 1250, 1550};
    v.setup.Number_of_vmet_channels = 9;
    v.results.Number_of_aerosols_channels = 7;
    v.setup.Aerosols_channels = {365, 420, 492, 676, 880, 1250, 1550};
    v.results.Alpha_array_um = {1, 1.1, 1.2, 1.3, 1.4, 1.5, 0};
    v.results.Beta_array_um = {0.1, 0.09, 0.08, 0.07, 0.06, 0.05, 0};
    AerosolsExtinction(v.setup, 45, v.results);
    EXPECT_EQ(v.results.Aerosols_optical_depth[0], law(1, 0.1, 0));
    EXPECT_EQ(v.results.Aerosols_optical_depth[600], law(1.4, 0.06, 600));    // 880 nm
    EXPECT_EQ(v.results.Aerosols_optical_depth[3720], law(1.5, 0.05, 3720));  // from 1250 nm on
    EXPECT_EQ(v.results.Aerosols_optical_depth_7ch[395], law(1.2, 0.08, 395));
    EXPECT_EQ(v.results.Aerosols_optical_depth_7ch[3720], law(1.3, 0.07, 3720));
    EXPECT_EQ(v.results.Aerosols_transmission_7ch[3720],
              std::exp((-atmosphere::calculateAirmass(atmosphere::Constituent::Aerosols, 45, records::InstrumentKind::Global)) *
                       law(1.3, 0.07, 3720)));
}

TEST(ExtractAerosolExtinction, PassesFitTheirBandsOnly) {
    const auto atm = testsupport::syntheticAtmosphere();
    auto v = testsupport::syntheticDirectVmet(atm);
    v.inputs.Channel_current = testsupport::forwardCurrents(v, atm, {1.1, 0.12, 0, 0}, 45);
    v.results.Wavelength_array[0] = 910;  // a borrowed grid is restored first
    atmosphere::ExtractAerosolExtinction(atmosphere::AerosolPass::Water, v.setup, v.inputs, 45, v.results);
    EXPECT_EQ(v.results.Wavelength_array, v.setup.Default_wavelength_array);
    EXPECT_EQ(v.results.Number_of_aerosols_channels, 3);
    EXPECT_NEAR(v.results.Alpha_array_um[0], 1.1, 0.01);
    EXPECT_NEAR(v.results.Alpha_array_um[1], 1.1, 0.01);
    EXPECT_EQ(v.results.Alpha_array_um[2], 0);
    atmosphere::ExtractAerosolExtinction(atmosphere::AerosolPass::IR, v.setup, v.inputs, 45, v.results);
    EXPECT_EQ(v.results.Number_of_aerosols_channels, 4);
    EXPECT_NEAR(v.results.Alpha_array_um[2], 1.1, 0.01);
    EXPECT_NEAR(v.results.Beta_array_um[2], 0.12, 0.001);
}

}  // namespace

namespace {

// The global pass fits adjacent aerosol channels: the ozone channel's current
// (position 2 of 420, 492, 610, 676, 880, 940 nm) never enters it.
TEST(ExtractAerosolExtinction, GlobalPassPairsAerosolChannelsNotRawPositions) {
    const auto atm = testsupport::syntheticAtmosphere();
    auto fit = [&](double ozoneChannelFactor) {
        auto v = testsupport::syntheticDirectVmet(atm);
        v.inputs.Channel_current = testsupport::forwardCurrents(v, atm, testsupport::Truth{}, 45);
        v.inputs.Channel_current[2] *= ozoneChannelFactor;
        atmosphere::ExtractAerosolExtinction(atmosphere::AerosolPass::Global, v.setup, v.inputs, 45, v.results);
        EXPECT_EQ(v.results.Number_of_aerosols_channels, 4);
        return std::pair{v.results.Alpha_array_um, v.results.Beta_array_um};
    };
    const auto reference = fit(1);
    EXPECT_EQ(fit(3), reference);
    EXPECT_EQ(fit(0.2), reference);
}

}  // namespace
