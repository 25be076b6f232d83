#include "atmosphere/rayleigh.h"

#include <gtest/gtest.h>

#include <cmath>

#include "atmosphere/airmass.h"
#include "numeric/array.h"

namespace {

records::Vmet gridRecord(records::InstrumentKind kind, double pressure_ratio) {
    records::Vmet v;
    v.Product_type = kind;
    v.N = 3721;
    v.Wavelength_array = numeric::Array(280, 4000, 1);
    v.Rayleigh_optical_depth = numeric::ArrayOf(1, v.N);
    v.Rayleigh_transmission = numeric::ArrayOf(1, v.N);
    v.PressureRatio = pressure_ratio;
    return v;
}

constexpr std::size_t k500nm = 220;

// Pins the fit's coefficients and evaluation to the last digits (the outputs
// must not change); the comparison with published values is in
// published_values_test.cpp.
TEST(RayleighScattering, PinsTheFitAndGivesTheZenithTransmittance) {
    auto v = gridRecord(records::InstrumentKind::Direct, 1);
    atmosphere::RayleighScattering(v, 90);
    // 1 / (117.3405 * 0.5^4 - 1.5107 * 0.5^2 + 0.017535 - 8.7743e-4 * 0.5^-2), by hand.
    EXPECT_NEAR(v.Rayleigh_optical_depth[k500nm], 0.1434693155639776, 1e-15);
    for (std::size_t i = 0; i < v.Rayleigh_transmission.size(); i += 97) {
        EXPECT_EQ(v.Rayleigh_transmission[i], std::exp(-v.Rayleigh_optical_depth[i]));
    }
    // Falls with wavelength.
    EXPECT_GT(v.Rayleigh_optical_depth[0], v.Rayleigh_optical_depth[k500nm]);
    EXPECT_LT(v.Rayleigh_optical_depth[3720], 1e-3);
}

TEST(RayleighScattering, ScalesLinearlyWithPressureAndVanishesWithoutIt) {
    auto one = gridRecord(records::InstrumentKind::Direct, 1);
    auto half = gridRecord(records::InstrumentKind::Direct, 0.5);
    auto none = gridRecord(records::InstrumentKind::Direct, 0);
    atmosphere::RayleighScattering(one, 40);
    atmosphere::RayleighScattering(half, 40);
    atmosphere::RayleighScattering(none, 40);
    for (std::size_t i = 0; i < 3721; ++i) {
        EXPECT_EQ(half.Rayleigh_optical_depth[i], one.Rayleigh_optical_depth[i] * 0.5) << i;
        EXPECT_EQ(none.Rayleigh_optical_depth[i], 0) << i;
        EXPECT_EQ(none.Rayleigh_transmission[i], 1) << i;
    }
}

TEST(RayleighScattering, UsesTheKindsAirmassAtLowSun) {
    auto global = gridRecord(records::InstrumentKind::Global, 1);
    auto direct = gridRecord(records::InstrumentKind::Direct, 1);
    atmosphere::RayleighScattering(global, 0);
    atmosphere::RayleighScattering(direct, 0);
    const double m75 = atmosphere::calculateAirmass(atmosphere::Constituent::Rayleigh, 15, records::InstrumentKind::Direct);
    EXPECT_EQ(global.Rayleigh_transmission[k500nm], std::exp(-global.Rayleigh_optical_depth[k500nm] * m75));
    EXPECT_LT(direct.Rayleigh_transmission[k500nm], global.Rayleigh_transmission[k500nm]);
}

}  // namespace
