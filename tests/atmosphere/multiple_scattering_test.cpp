#include "atmosphere/multiple_scattering.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "atmosphere/airmass.h"
#include "atmosphere/reference_aerosol.h"
#include "numeric/math.h"
#include "support/global_diffuse_record.h"

namespace {

// A record with the reference aerosol (t5 = 0.1 * (0.5/0.55)^1.22 > 0.03),
// or with t5 replaced by the given optical depth at 550 nm.
records::Vmet prepared(double elv, double t5 = -1, double ozone_column = 0.3) {
    auto v = testsupport::GlobalDiffuseRecord(elv, ozone_column);
    atmosphere::simulateAerosolExtinction(0.1, v.setup, elv, v.results);
    if (t5 >= 0) v.results.Aerosols_optical_depth_simulated[270] = t5;
    return v;
}

TEST(MultipleScattering, ThinAerosolLeavesTheFactorsAtOneOutsideTheUltraviolet) {
    auto v = prepared(40, 0.03);  // t5 <= 0.03
    atmosphere::multipleScattering(v.setup, v.inputs, 40, v.results);
    for (std::size_t i = 0; i < 3721; ++i) {
        EXPECT_EQ(v.results.Fdazt[i], 1) << i;
        const double nm = 280.0 + i;
        if (nm <= 294 || nm > 400) {
            EXPECT_EQ(v.results.Fda00[i], 1) << i;
        } else {
            EXPECT_NE(v.results.Fda00[i], 1) << i;
            EXPECT_TRUE(std::isfinite(v.results.Fda00[i])) << i;
        }
    }
}

TEST(MultipleScattering, AerosolTermsApplyFrom294nmAndTheTrbLawAbove400nm) {
    auto v = prepared(40);
    atmosphere::multipleScattering(v.setup, v.inputs, 40, v.results);
    for (std::size_t i = 0; i < 14; ++i) EXPECT_EQ(v.results.Fdazt[i], 1) << i;
    for (std::size_t i = 14; i < 3721; ++i) {
        EXPECT_NE(v.results.Fdazt[i], 1) << i;
        ASSERT_TRUE(std::isfinite(v.results.Fdazt[i]) && std::isfinite(v.results.Fda00[i])) << i;
    }
    // Zenith-independent factor above 400 nm, by hand at 700 nm.
    const double t = v.results.Aerosols_optical_depth_simulated[270];
    const std::size_t i = 420;
    const double tau_r = v.results.Rayleigh_optical_depth[i];
    const double x = v.results.Ozone_optical_depth[i] /
                     atmosphere::calculateAirmass(atmosphere::Constituent::O3, 40, records::InstrumentKind::Global);
    const double taurf = std::sqrt(tau_r / (x + tau_r)) * tau_r * tau_r;
    const double trb2 = (0.017854 + 6.9189 * t + 3.1496 * t * t) / (1 + 7.1728 * t - 0.75729 * t * t);
    const double trb1 = (-2.927 - 3.5797 * t + 19.036 * t * t) / (1 + 28.266 * t + 1.4545 * t * t);
    const double trb0 = (0.98 + 4.2022 * t - 0.36341 * t * t) / (1 + 4.1566 * t - 0.24198 * t * t);
    EXPECT_NEAR(v.results.Fda00[i], (trb1 * taurf + trb0) / (trb2 * std::sqrt(taurf) + 1), 1e-12);
}

TEST(MultipleScattering, ElevationTenTakesTheHighSunRegressions) {
    auto at = prepared(10), above = prepared(10 + 1e-9), below = prepared(10 - 1e-9);
    atmosphere::multipleScattering(at.setup, at.inputs, 10, at.results);
    atmosphere::multipleScattering(above.setup, above.inputs, 10 + 1e-9, above.results);
    atmosphere::multipleScattering(below.setup, below.inputs, 10 - 1e-9, below.results);
    for (std::size_t i : {14u, 220u, 1000u}) {
        EXPECT_NEAR(at.results.Fdazt[i], above.results.Fdazt[i], 1e-6 * std::abs(above.results.Fdazt[i])) << i;
        EXPECT_GT(std::abs(at.results.Fdazt[i] - below.results.Fdazt[i]), 1e-4) << i;
    }
}

TEST(MultipleScattering, NearTheZenithTheAerosolAirmassBelowOneIsFloored) {
    // The fitted aerosol air mass dips below 1 within a few tenths of a degree
    // of the zenith; its excess over 1 is then taken as 0.
    ASSERT_LT(atmosphere::calculateAirmass(atmosphere::Constituent::Aerosols, 89.9, records::InstrumentKind::Global), 1);
    for (double elv : {89.9, 90.0}) {
        auto v = prepared(elv);
        atmosphere::multipleScattering(v.setup, v.inputs, elv, v.results);
        for (std::size_t i = 0; i < 3721; ++i) {
            ASSERT_TRUE(std::isfinite(v.results.Fdazt[i]) && std::isfinite(v.results.AM0_absorbed_irradiance[i])) << elv << " " << i;
        }
    }
    auto zenith = prepared(90), near = prepared(89.9);
    atmosphere::multipleScattering(zenith.setup, zenith.inputs, 90, zenith.results);
    atmosphere::multipleScattering(near.setup, near.inputs, 89.9, near.results);
    EXPECT_EQ(near.results.Fdazt[500], zenith.results.Fdazt[500]);
}

// With every other absorber at 1 and a flat spectrum, the ozone factor FHT0 /
// FHT1 is AM0_absorbed_irradiance / HT. Placing the same ozone depth x at an
// ultraviolet index and at an index above 400 nm (where FHT1 is 1) gives FHT1.
TEST(MultipleScattering, OzoneRegressionIsFlooredAtHalfBelowFiveAndAt0002Above) {
    struct Case {
        double elv;  // sets the ozone air mass M
        double x;
        double expected_min, expected_max;
    };
    // elv 20: M about 2.8 (> 1.72); elv 70: M about 1.06. At M 2.8 and x = 2
    // the regression gives about 0.46, raised to 0.5.
    const Case cases[] = {
        {20, 0.005, 0.5, 12}, {20, 0.05, 0.5, 12},   {20, 0.5, 0.5, 12},  {20, 2, 0.5, 0.5},
        {20, 3, 0.5, 12},     {20, 4.9, 0.5, 12},    {70, 4.9, 0.5, 12},  {20, 8, 0.002, 0.002},
        {70, 8, 0.5, 10},     {20, 30, 0.002, 12},   {70, 12, 0.002, 9},  {70, 18, 0.002, 7},
    };
    for (const auto& c : cases) {
        auto v = prepared(c.elv);
        const double m = atmosphere::calculateAirmass(atmosphere::Constituent::O3, c.elv, records::InstrumentKind::Global);
        const std::size_t uv = 100, vis = 1000;  // 380 nm, 1280 nm
        v.results.Ozone_optical_depth[uv] = c.x * m;
        v.results.Ozone_optical_depth[vis] = c.x * m;
        atmosphere::multipleScattering(v.setup, v.inputs, c.elv, v.results);
        const double fht1 = v.results.AM0_absorbed_irradiance[vis] / v.results.AM0_absorbed_irradiance[uv] *
                            v.results.Aerosols_transmission_absorbed_diffuse[uv] / v.results.Aerosols_transmission_absorbed_diffuse[vis];
        if (c.expected_min == c.expected_max) {
            EXPECT_NEAR(fht1, c.expected_min, 1e-12) << c.elv << " " << c.x;
        } else {
            EXPECT_GE(fht1, c.expected_min * (1 - 1e-12)) << c.elv << " " << c.x;
            EXPECT_LE(fht1, c.expected_max * (1 + 1e-12)) << c.elv << " " << c.x;
        }
    }
}

TEST(MultipleScattering, HorizontalIrradianceUsesTheRayleighAirmassBelowOneDegree) {
    struct Case {
        double elv;
        double expected_ht;
    };
    const Case cases[] = {
        {30, std::sin(numeric::Deg2Rad(30)) * 1.5},
        {1, std::sin(numeric::Deg2Rad(1)) * 1.5},
        {0.5, 1.5 / atmosphere::calculateAirmass(atmosphere::Constituent::Rayleigh, 0.5, records::InstrumentKind::Global)},
        {0, 1.5 / atmosphere::calculateAirmass(atmosphere::Constituent::Rayleigh, 0, records::InstrumentKind::Global)},
    };
    for (const auto& c : cases) {
        auto v = prepared(c.elv, -1, 0);  // no ozone: the ozone factor is 1 above 400 nm
        atmosphere::multipleScattering(v.setup, v.inputs, c.elv, v.results);
        const std::size_t i = 1000;
        EXPECT_DOUBLE_EQ(v.results.AM0_absorbed_irradiance[i] / v.results.Aerosols_transmission_absorbed_diffuse[i],
                         c.expected_ht)
            << c.elv;
    }
}

// Every branch of the regressions (sun below and above 10 degrees, clear to
// turbid aerosol across the T limits 0.03, 0.1, 0.6 and 1.75, ozone air
// masses across 3.2 and 3.5, ozone depths up to beyond 22.5) gives the bits
// it gave when the coefficients were written out as expressions: an FNV-1a
// hash of Fda00, Fdazt and AM0_absorbed_irradiance over the whole grid of
// cases. A change of a coefficient, a term or the order of a sum changes it.
TEST(MultipleScattering, FactorsKeepTheirBitsOverEveryBranch) {
    std::uint64_t hash = 14695981039346656037ull;
    for (double elv : {0.5, 3.0, 5.0, 9.99, 10.0, 20.0, 30.0, 60.0, 85.0}) {
        for (double t : {0.01, 0.03, 0.031, 0.05, 0.1, 0.11, 0.3, 0.6, 0.61, 0.9, 1.5, 1.75, 1.76, 2.5}) {
            for (double column : {0.05, 0.3, 0.6, 1.0}) {
                auto v = testsupport::GlobalDiffuseRecord(elv, column);
                v.results.Aerosols_optical_depth_simulated = numeric::ArrayOf(t, v.setup.N);
                v.results.Aerosols_transmission_absorbed_diffuse = numeric::ArrayOf(0.9, v.setup.N);
                atmosphere::multipleScattering(v.setup, v.inputs, elv, v.results);
                for (const auto* values : {&v.results.Fda00, &v.results.Fdazt, &v.results.AM0_absorbed_irradiance}) {
                    for (double x : *values) {
                        hash = (hash ^ std::bit_cast<std::uint64_t>(x)) * 1099511628211ull;
                    }
                }
            }
        }
    }
    EXPECT_EQ(hash, 0x387afbc63cb767dcull);
}

}  // namespace
