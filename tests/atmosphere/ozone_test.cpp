/*
 * Runs the ozone steps on synthetic tables: the effective temperature from altitude and air
 * temperature, the absorption spectrum computed with it, and the retrieval of the column from
 * channel currents. The steps meet in the results record: CalculateOzoneTemperature leaves T_ozone
 * there, and ozoneAbsorption reads it together with the start of Wavelength_array, so both must be
 * set before a spectrum is computed. ozoneAbsorption is also the reference for the spectra the
 * retrieval leaves behind.
 */
#include "atmosphere/ozone.h"

#include <gtest/gtest.h>

#include <cmath>

#include "atmosphere/airmass.h"
#include "support/synthetic_vmet.h"

namespace {

using atmosphere::CalculateOzoneTemperature;

TEST(CalculateOzoneTemperature, InterpolatesInAltitudeAndLimits) {
    const auto atm = testsupport::syntheticAtmosphere();  // t = 0.9 T_K - (50 + km), limits 200-240 K
    struct Case { double altitude, kelvin, preset, expected; };
    // Altitude is in metres, the table rows in km. 1500 m at 293.15 K gives 263.835 - 51.5 =
    // 212.335 K, inside the limits; 400 K gives 308.5 K and is cut to 240.
    const Case cases[] = {
        {1500, 293.15, 0, 0.9 * 293.15 - 51.5},  // between the 1 and 2 km rows
        {0, 293.15, 0, 0.9 * 293.15 - 50},
        {1500, 400, 0, 240},                     // upper limit
        {1500, 200, 0, 200},                     // lower limit
        {-200, 293.15, 0, 0},                    // no -1 km row: unchanged
        {-200, 293.15, 215, 215},
    };
    for (const auto& c : cases) {
        auto v = testsupport::syntheticDirectVmet(atm);
        v.inputs.Altitude = c.altitude;
        v.inputs.TemperatureKelvin = c.kelvin;
        // Shows whether the step writes at all: without a row for the altitude, both 0 and 215
        // must survive.
        v.results.T_ozone = c.preset;
        CalculateOzoneTemperature(v.inputs, atm, v.results);
        EXPECT_NEAR(v.results.T_ozone, c.expected, 1e-9) << c.altitude << " " << c.kelvin;
    }
    // Crossed limits: the lower one wins.
    auto crossed = atm;
    // Lifts the lower limit used at 1500 m to 10 K above the upper one.
    crossed.Tc_o3[3][1] = 250;
    auto v = testsupport::syntheticDirectVmet(atm);
    v.inputs.Altitude = 1500;
    CalculateOzoneTemperature(v.inputs, crossed, v.results);
    EXPECT_EQ(v.results.T_ozone, 250);
}

TEST(OzoneAbsorption, RegionsAndShiftedStart) {
    const auto atm = testsupport::syntheticAtmosphere();
    auto v = testsupport::syntheticDirectVmet(atm);
    v.results.T_ozone = 220;
    atmosphere::ozoneAbsorption(0.3, 2, v.setup, atm, v.results);
    // A copy, because the second call below overwrites Ozone_optical_depth.
    const auto full = v.results.Ozone_optical_depth;
    ASSERT_EQ(full.size(), 3721u);
    EXPECT_GT(full[0], 0);
    EXPECT_GT(full[1091 - 280], 0);
    for (std::size_t i = 1092 - 280; i < 2470 - 280; ++i) ASSERT_EQ(full[i], 0) << i;
    EXPECT_EQ(full[2470 - 280], 0.6 * 0.02);
    EXPECT_EQ(v.results.Ozone_transmission[330], std::exp(-full[330]));
    const double g = 1 - 220.0 / 223;
    // Index 330 is 610 nm. The factor 0.6 is the column 0.3 times the air mass 2, so the stored
    // depth already includes the air mass.
    EXPECT_EQ(full[330], 0.6 * v.setup.Loschmidt_constant * atm.Abs_o3u[1][330] * (0.01 * g + 1) / (0.005 * g + 1));

    // A working grid starting at 580 nm: element t belongs to 580 + t nm.
    for (std::size_t t = 0; t < 61; ++t) v.results.Wavelength_array[t] = 580.0 + t;
    atmosphere::ozoneAbsorption(0.3, 2, v.setup, atm, v.results);
    EXPECT_EQ(v.results.Ozone_optical_depth[0], full[300]);
    EXPECT_EQ(v.results.Ozone_optical_depth[60], full[360]);
    // Only the first 61 elements were rewritten, yet element 3420 must stand for 580 + 3420 = 4000
    // nm: the grid is followed by position from its start.
    EXPECT_EQ(v.results.Ozone_optical_depth[3420], full[3720]);
    EXPECT_EQ(v.results.Ozone_optical_depth[3421], 0);  // past 4000 nm
}

TEST(ExtractOzoneAbsorption, GuessRestorationAndClamp) {
    const auto atm = testsupport::syntheticAtmosphere(300);
    struct Case { double scale, low, high; };
    const Case cases[] = {
        {1.0, 0.299, 0.301},  // the truth
        {1.5, 0, 0.001},      // more light than even no ozone gives: column 0
        {0.2, 1.999, 2},      // far too little: the upper end, 2 atm-cm
    };
    for (const auto& c : cases) {
        auto v = testsupport::syntheticDirectVmet(atm);
        v.inputs.Channel_current = testsupport::forwardCurrents(v, atm, {1.2, 0.08, 0.3, 0}, 45);
        // Channel 2 is the 610 nm ozone channel. Less current there means more absorption, hence a
        // larger column.
        v.inputs.Channel_current[2] *= c.scale;
        CalculateOzoneTemperature(v.inputs, atm, v.results);
        atmosphere::ExtractOzoneAbsorption(v.setup, v.inputs, atm, 45, 3, 0, v.results);
        EXPECT_GE(v.results.Ab_o3, c.low) << c.scale;
        EXPECT_LE(v.results.Ab_o3, c.high) << c.scale;
        EXPECT_EQ(v.results.Wavelength_array, v.setup.Default_wavelength_array);
        // The guess is the climatology on the full grid; the result is the
        // retrieved column on the full grid.
        auto expected = v;
        const double am = atmosphere::calculateAirmass(atmosphere::Constituent::O3, 45, records::InstrumentKind::Direct);
        atmosphere::ozoneAbsorption(0.3, am, expected.setup, atm, expected.results);
        // Must precede the next call, which overwrites the transmission in expected.
        EXPECT_EQ(v.results.Ozone_transmission_guess, expected.results.Ozone_transmission);
        atmosphere::ozoneAbsorption(v.results.Ab_o3, am, expected.setup, atm, expected.results);
        EXPECT_EQ(v.results.Ozone_transmission, expected.results.Ozone_transmission);
    }
}

}  // namespace
