/*
 * Checks the Rayleigh step on the 280 to 4000 nm grid: the value of its fit, its scaling with
 * pressure and its choice of air mass. The step reads the wavelengths from the same results record
 * into which it writes depth and transmission. The depth it stores is the vertical one; the air
 * mass, which depends on sun elevation and instrument kind, enters only the transmission.
 */
#include "atmosphere/rayleigh.h"

#include <gtest/gtest.h>

#include <cmath>

#include "atmosphere/airmass.h"
#include "numeric/array.h"
#include "records/vmet.h"

namespace {

// Builds a record with a 1 nm grid; N has to agree with it: 4000 - 280 + 1 = 3721 elements.
records::Vmet gridRecord(records::InstrumentKind kind, double pressure_ratio) {
    records::Vmet v;
    v.setup.Product_type = kind;
    v.setup.N = 3721;
    v.results.Wavelength_array = numeric::Array(280, 4000, 1);
    v.results.Rayleigh_optical_depth = numeric::ArrayOf(1, v.setup.N);
    v.results.Rayleigh_transmission = numeric::ArrayOf(1, v.setup.N);
    v.inputs.PressureRatio = pressure_ratio;
    return v;
}

// Index of 500 nm on a grid that starts at 280 nm.
constexpr std::size_t k500nm = 220;

// Pins the fit's coefficients and evaluation to the last digits (the outputs
// must not change); the comparison with published values is in
// published_values_test.cpp.
TEST(RayleighScattering, PinsTheFitAndGivesTheZenithTransmittance) {
    auto v = gridRecord(records::InstrumentKind::Direct, 1);
    // At elevation 90 the air mass is exactly 1, so the transmission can be compared with
    // exp(-depth) without a factor.
    atmosphere::RayleighScattering(v.results.Wavelength_array, v.inputs.PressureRatio, 90, v.setup.Product_type,
                                   v.results);
    // 1 / (117.3405 * 0.5^4 - 1.5107 * 0.5^2 + 0.017535 - 8.7743e-4 * 0.5^-2), by hand.
    EXPECT_NEAR(v.results.Rayleigh_optical_depth[k500nm], 0.1434693155639776, 1e-15);
    for (std::size_t i = 0; i < v.results.Rayleigh_transmission.size(); i += 97) {
        EXPECT_EQ(v.results.Rayleigh_transmission[i], std::exp(-v.results.Rayleigh_optical_depth[i]));
    }
    // Falls with wavelength.
    EXPECT_GT(v.results.Rayleigh_optical_depth[0], v.results.Rayleigh_optical_depth[k500nm]);
    // At 4 um the first term, 117.3405 * 4^4, is about 30039 and dominates, which gives a depth
    // near 3.3e-5.
    EXPECT_LT(v.results.Rayleigh_optical_depth[3720], 1e-3);
}

TEST(RayleighScattering, ScalesLinearlyWithPressureAndVanishesWithoutIt) {
    auto one = gridRecord(records::InstrumentKind::Direct, 1);
    auto half = gridRecord(records::InstrumentKind::Direct, 0.5);
    auto none = gridRecord(records::InstrumentKind::Direct, 0);
    atmosphere::RayleighScattering(one.results.Wavelength_array, one.inputs.PressureRatio, 40, one.setup.Product_type,
                                   one.results);
    atmosphere::RayleighScattering(half.results.Wavelength_array, half.inputs.PressureRatio, 40,
                                   half.setup.Product_type, half.results);
    atmosphere::RayleighScattering(none.results.Wavelength_array, none.inputs.PressureRatio, 40,
                                   none.setup.Product_type, none.results);
    for (std::size_t i = 0; i < 3721; ++i) {
        // Exact equality is fair here, since halving a double only changes its exponent.
        EXPECT_EQ(half.results.Rayleigh_optical_depth[i], one.results.Rayleigh_optical_depth[i] * 0.5) << i;
        EXPECT_EQ(none.results.Rayleigh_optical_depth[i], 0) << i;
        EXPECT_EQ(none.results.Rayleigh_transmission[i], 1) << i;
    }
}

TEST(RayleighScattering, UsesTheKindsAirmassAtLowSun) {
    auto global = gridRecord(records::InstrumentKind::Global, 1);
    auto direct = gridRecord(records::InstrumentKind::Direct, 1);
    atmosphere::RayleighScattering(global.results.Wavelength_array, global.inputs.PressureRatio, 0,
                                   global.setup.Product_type, global.results);
    atmosphere::RayleighScattering(direct.results.Wavelength_array, direct.inputs.PressureRatio, 0,
                                   direct.setup.Product_type, direct.results);
    // An elevation of 15 is a zenith angle of 75 degrees. The Global record, though given
    // elevation 0, must use this air mass; the Direct one takes the longer path at the horizon and
    // so transmits less.
    const double m75 = atmosphere::calculateAirmass(atmosphere::Constituent::Rayleigh, 15, records::InstrumentKind::Direct);
    EXPECT_EQ(global.results.Rayleigh_transmission[k500nm],
              std::exp(-global.results.Rayleigh_optical_depth[k500nm] * m75));
    EXPECT_LT(direct.results.Rayleigh_transmission[k500nm], global.results.Rayleigh_transmission[k500nm]);
}

}  // namespace
