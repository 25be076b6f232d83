#include "atmTransmission/rayleigh.h"

#include <gtest/gtest.h>

#include <cmath>

#include "atmTransmission/airmass.h"
#include "numgo/array.h"

namespace {

variables::Vmet gridRecord(variables::InstrumentKind kind, double pressure_ratio) {
    variables::Vmet v;
    v.Product_type = kind;
    v.N = 3721;
    v.Wavelength_array = numgo::Array(280, 4000, 1);
    v.Rayleigh_optical_depth = numgo::ArrayOf(1, v.N);
    v.Rayleigh_transmission = numgo::ArrayOf(1, v.N);
    v.PressureRatio = pressure_ratio;
    return v;
}

constexpr std::size_t k500nm = 220;

TEST(RayleighScattering, GivesThePublishedOpticalDepthAndZenithTransmittance) {
    auto v = gridRecord(variables::InstrumentKind::Direct, 1);
    atmTransmission::RayleighScattering(v, 90);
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
    auto one = gridRecord(variables::InstrumentKind::Direct, 1);
    auto half = gridRecord(variables::InstrumentKind::Direct, 0.5);
    auto none = gridRecord(variables::InstrumentKind::Direct, 0);
    atmTransmission::RayleighScattering(one, 40);
    atmTransmission::RayleighScattering(half, 40);
    atmTransmission::RayleighScattering(none, 40);
    for (std::size_t i = 0; i < 3721; ++i) {
        EXPECT_EQ(half.Rayleigh_optical_depth[i], one.Rayleigh_optical_depth[i] * 0.5) << i;
        EXPECT_EQ(none.Rayleigh_optical_depth[i], 0) << i;
        EXPECT_EQ(none.Rayleigh_transmission[i], 1) << i;
    }
}

TEST(RayleighScattering, UsesTheKindsAirmassAtLowSun) {
    auto global = gridRecord(variables::InstrumentKind::Global, 1);
    auto direct = gridRecord(variables::InstrumentKind::Direct, 1);
    atmTransmission::RayleighScattering(global, 0);
    atmTransmission::RayleighScattering(direct, 0);
    const double m75 = atmTransmission::calculateAirmass(atmTransmission::Constituent::Rayleigh, 15, variables::InstrumentKind::Direct);
    EXPECT_EQ(global.Rayleigh_transmission[k500nm], std::exp(-global.Rayleigh_optical_depth[k500nm] * m75));
    EXPECT_LT(direct.Rayleigh_transmission[k500nm], global.Rayleigh_transmission[k500nm]);
}

}  // namespace
