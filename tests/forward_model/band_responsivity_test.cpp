/*
 * Checks how each channel's band window is cut from the filter tables and turned into a
 * responsivity: filter times detector, divided by the calibration factor and corrected for
 * temperature. The fixture supplies synthetic tables with simple values, so expected results can
 * be written as short products and mostly compared exactly. Each test configures an instrument by
 * serial number, sets its detector temperature where that matters, and passes a calibration of
 * chosen size. The last test feeds calibrations and tables that do not fit and pins the error
 * texts.
 */
#include "forward_model/band_responsivity.h"

#include <gtest/gtest.h>

#include <cmath>

#include "forward_model/instrument_config.h"
#include "support/synthetic_tables.h"

namespace {

class BandResponsivity : public ::testing::Test {
protected:
    // Must stay the first member: members are initialised in order of declaration, and the two
    // below are built from it.
    records::Data data = testsupport::SyntheticFilterData();
    records::Filter filters = testsupport::FilterViews(data);
    records::Responses responses = testsupport::ResponsesOf(data);

    // The description holds a pointer to member, which picks the silicon curve inside the
    // fixture's responses. The result therefore points into the fixture, and a later change to
    // that curve also reaches instruments made earlier.
    records::Vmet instrument(std::int64_t serial) {
        records::Vmet v;
        const auto described = instrument::DescribeInstrument(serial);
        EXPECT_FALSE(forward_model::configureInstrument(v, described, filters));
        v.setup.Si_responsivity = &(responses.*described.siliconDetector);
        return v;
    }
};

// The two counts are separate so that a test can build a calibration with too few factors or too
// few coefficients.
records::Calibration calibration(std::size_t channels, std::size_t coefficients, double coefficient, double factor) {
    records::Calibration cal;
    cal.CalibrationFactors.assign(channels, factor);
    cal.TempCoefficients.assign(coefficients, coefficient);
    return cal;
}

TEST_F(BandResponsivity, DirectWindowsFollowTheTableGrid) {
    auto v = instrument(120);
    // With no temperature difference the correction is exactly 1, so the exact comparisons below
    // hold whatever the coefficient.
    v.inputs.Temperature = 0;
    ASSERT_FALSE(
        forward_model::channelBandResponsivity(v.setup, v.inputs.Temperature, calibration(6, 6, 0.1, 2), responses));
    ASSERT_EQ(v.setup.Channel_wavelength.size(), 6u);
    ASSERT_EQ(v.setup.Channel_responsivity.size(), 6u);
    // 492 nm, half band 30: table indices lo = 162 ... hi - 1 = 222, 462 ... 522 nm.
    const auto& w492 = v.setup.Channel_wavelength[1];
    // 30 nm on either side of the centre at 1 nm steps makes 2 x 30 + 1 = 61 values.
    ASSERT_EQ(w492.size(), 61u);
    EXPECT_EQ(w492.front(), 462);
    EXPECT_EQ(w492.back(), 522);
    EXPECT_EQ(w492.front(), data.T610nm_10nm[0][162]);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(v.setup.Channel_wavelength[i].front(), v.setup.Channels[i] - 30) << i;
        // Index 30 is the centre of the window. For 492 nm the expected value is 0.492 x 0.5 / 2 =
        // 0.123.
        ASSERT_EQ(v.setup.Channel_responsivity[i].size(), 61u);
        // Own filter x BPW20RF (0.5) / factor 2; no temperature difference.
        EXPECT_EQ(v.setup.Channel_responsivity[i][30], ((v.setup.Channels[i] / 1000) * 0.5) / 2) << i;
    }
}

TEST_F(BandResponsivity, GlobalInfraredChannelsUseTheInGaAsDetector) {
    auto v = instrument(1010);
    v.inputs.Temperature = 0;
    ASSERT_FALSE(
        forward_model::channelBandResponsivity(v.setup, v.inputs.Temperature, calibration(9, 9, 0.001, 4), responses));
    ASSERT_EQ(v.setup.Channel_wavelength.size(), 9u);
    // 1550 nm, half band 40: indices 1210 ... 1290 of the infrared axis, 1510 ... 1590 nm.
    const auto& w1550 = v.setup.Channel_wavelength[8];
    ASSERT_EQ(w1550.size(), 81u);
    EXPECT_EQ(w1550.front(), 1510);
    EXPECT_EQ(w1550.back(), 1590);
    EXPECT_EQ(w1550.front(), data.T1250nm_25nm[0][1210]);
    // The synthetic filter is the same across its window, so the first value serves as well as the
    // centre: 1.55 x 0.125 / 4 = 0.0484375.
    EXPECT_EQ(v.setup.Channel_responsivity[8][0], (1.550 * 0.125) / 4);
    EXPECT_EQ(v.setup.Channel_responsivity[7][0], (1.250 * 0.125) / 4);
    EXPECT_EQ(v.setup.Channel_responsivity[6][0], (0.940 * 0.25) / 4);  // 940 nm stays on silicon
}

TEST_F(BandResponsivity, CorrectsForTheDetectorTemperature) {
    struct Case {
        std::int64_t serial;
        std::size_t coefficients;
        double coefficient;
        double factor;
    };
    // At 10 degrees the linear law gives 1 + 0.1 x 10 / 100 = 1.01, and the exponential one
    // exp(0.001 x 10) = exp(0.01).
    const Case cases[] = {
        {120, 6, 0.1, 1.01},             // six coefficients: linear, percent per degree
        {1005, 7, 0.001, std::exp(0.01)},  // otherwise, global: exponential
        {1005, 6, 0.1, 1.01},            // six choose the linear law for a global one too: no 7th coefficient
    };
    for (const auto& c : cases) {
        auto v = instrument(c.serial);
        v.inputs.Temperature = 10;
        auto cal = calibration(v.setup.Channels.size(), c.coefficients, c.coefficient, 1);
        // Serial 1005 has seven channels, so six coefficients must end in an error and there is no
        // responsivity to compare.
        if (c.coefficients < v.setup.Channels.size()) {
            EXPECT_TRUE(forward_model::channelBandResponsivity(v.setup, v.inputs.Temperature, cal, responses))
                << c.serial;
            continue;
        }
        ASSERT_FALSE(forward_model::channelBandResponsivity(v.setup, v.inputs.Temperature, cal, responses)) << c.serial;
        // Serials below 1000 are direct instruments, whose silicon curve is 0.5 here; the global
        // ones have 0.25. The calibration factor is 1 and drops out.
        const double base = (v.setup.Channels[0] / 1000) * (c.serial < 1000 ? 0.5 : 0.25);
        EXPECT_EQ(v.setup.Channel_responsivity[0][5], base * c.factor) << c.serial;
    }
}

// The steps share one instrument and build on each other, so their order matters: the silicon
// curve shortened midway is still short in the last step.
TEST_F(BandResponsivity, RejectsCalibrationsAndTablesItCannotUse) {
    auto v = instrument(120);
    auto fault =
        forward_model::channelBandResponsivity(v.setup, v.inputs.Temperature, calibration(6, 5, 0.1, 1), responses);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->text, "the calibration holds 5 temperature coefficients; the direct instrument needs 6");

    fault = forward_model::channelBandResponsivity(v.setup, v.inputs.Temperature, calibration(5, 6, 0.1, 1), responses);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->text,
              "channel 6 (940 nm): the calibration holds 5 calibration factors and 6 temperature coefficients");

    // 651 values from 300 nm end at 950 nm. The window of the 880 nm channel ends at 910 and fits;
    // that of 940 nm would need 970.
    responses.Si_responsivity_BPW20RF = testsupport::FlatCurve(0.5, 950);  // ends before 940 + 30 nm
    fault = forward_model::channelBandResponsivity(v.setup, v.inputs.Temperature, calibration(6, 6, 0.1, 1), responses);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->text,
              "channel 6 (940 nm): its band window reaches past the silicon responsivity (651 values from 300 nm)");

    // 600 values from 300 nm end at 899 nm, short of the 910 nm that the 880 nm channel needs.
    // Channel 5 is reached before channel 6, so its fault is the one reported.
    v.setup.Filter_wavelength.resize(600);
    fault = forward_model::channelBandResponsivity(v.setup, v.inputs.Temperature, calibration(6, 6, 0.1, 1), responses);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->text,
              "channel 5 (880 nm): its band window reaches past the wavelength axis (600 values from 300 nm)");
}

}  // namespace
