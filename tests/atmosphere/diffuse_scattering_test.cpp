/*
 * Checks the Rayleigh and aerosol parts of the modelled diffuse light, and the irradiance that
 * joins them, on a grid of 3721 wavelengths where index i stands for 280 + i nm. Each test starts
 * from a record whose aerosol extinction and multiple scattering factors are already filled in,
 * then runs the diffuse functions, which read and write that record's results. Expected values
 * come from formulas written out here or from a second run that differs only in elevation.
 */
#include "atmosphere/diffuse_scattering.h"

#include <gtest/gtest.h>

#include <cmath>

#include "atmosphere/airmass.h"
#include "atmosphere/multiple_scattering.h"
#include "atmosphere/reference_aerosol.h"
#include "numeric/math.h"
#include "support/global_diffuse_record.h"

namespace {

// The record with every input of the diffuse functions prepared for elv.
records::Vmet prepared(double elv) {
    // The order matters: multipleScattering reads the simulated aerosol optical depth and
    // absorption transmittance that simulateAerosolExtinction stores in v.results.
    auto v = testsupport::GlobalDiffuseRecord(elv);
    atmosphere::simulateAerosolExtinction(0.1, v.setup, elv, v.results);
    atmosphere::multipleScattering(v.setup, v.inputs, elv, v.results);
    return v;
}

// diffuseIrradiance has to come last because it adds up the two transmission arrays written by the
// calls before it. Those two do not feed each other.
void runAll(records::Vmet& v, double elv) {
    atmosphere::diffuseAerosolScattering(v.setup, elv, v.results);
    atmosphere::diffuseRayleighScattering(v.setup, elv, v.results);
    atmosphere::diffuseIrradiance(v.setup, elv, v.results);
}

TEST(DiffuseRayleighScattering, LimitsTheZenithAngleTo75Degrees) {
    // Same inputs, different elevations at or below 15 deg: the same output.
    const auto base = prepared(15);
    // The copies share every input prepared for 15 degrees, so only the elevation passed to the
    // function can make their outputs differ.
    auto at15 = base, at5 = base, at0 = base;
    atmosphere::diffuseRayleighScattering(at15.setup, 15, at15.results);
    atmosphere::diffuseRayleighScattering(at5.setup, 5, at5.results);
    atmosphere::diffuseRayleighScattering(at0.setup, 0, at0.results);
    EXPECT_EQ(at15.results.Diffuse_rayleigh_transmission, at0.results.Diffuse_rayleigh_transmission);
    EXPECT_EQ(at15.results.Diffuse_rayleigh_transmission, at5.results.Diffuse_rayleigh_transmission);
    // 16 degrees means a zenith angle of 74, just inside the limit, so the angle counts again and
    // the result has to change.
    auto at16 = base;
    atmosphere::diffuseRayleighScattering(at16.setup, 16, at16.results);
    EXPECT_NE(at16.results.Diffuse_rayleigh_transmission[100], at15.results.Diffuse_rayleigh_transmission[100]);
}

TEST(DiffuseRayleighScattering, ThinLayerGivesHalfAndTheScatteredAerosolIsFloored) {
    auto v = prepared(50);
    const std::size_t i = 3000;  // 3280 nm: Rayleigh optical depth far below epsir
    ASSERT_LT(v.results.Rayleigh_optical_depth[i], 0.01);
    // Zero is the extreme input for both parts: the Rayleigh part raises it to 1e-10 before taking
    // the power 0.167, while the aerosol part uses 1 - 0 = 1 as the scattered share.
    v.results.Aerosols_transmission_scattered[i] = 0;
    atmosphere::diffuseRayleighScattering(v.setup, 50, v.results);
    atmosphere::diffuseAerosolScattering(v.setup, 50, v.results);
    EXPECT_DOUBLE_EQ(v.results.Diffuse_rayleigh_transmission[i],
                     v.results.AM0_absorbed_irradiance[i] * 0.5 * (1 - v.results.Rayleigh_transmission[i]) * std::pow(1e-10, 0.167));
    // A zero scattered transmittance scatters everything in the aerosol part.
    const double g = v.results.Asymetric_factor[i];
    const double alg = std::log(1 - g);
    // The formula takes the zenith angle, 90 - 50 = 40 degrees.
    const double cz = std::cos(numeric::Deg2Rad(40));
    const double afs = ((0.4129 * alg + 0.1595) * alg + 1.459) * alg;
    const double bfs = ((-0.3824 - 0.5874 * alg) * alg + 0.0783) * alg;
    const double fa1 = 1 - 0.5 * std::exp((afs + bfs * cz) * cz);
    EXPECT_NEAR(v.results.Diffuse_aerosols_transmission[i],
                fa1 * v.results.AM0_absorbed_irradiance[i] * std::pow(v.results.Rayleigh_transmission[i], 0.167) *
                    v.results.Fda00[i] * v.results.Fdazt[i],
                1e-12 * v.results.AM0_absorbed_irradiance[i]);
}

TEST(DiffuseIrradiance, CorrectsOnly280To294nm) {
    // 44.9 and 45.0 lie on either side of the elevation at which the correction changes its
    // formula; the corrected wavelengths must be the same in both classes.
    for (double elv : {20.0, 44.9, 45.0, 70.0}) {
        auto v = prepared(elv);
        runAll(v, elv);
        for (std::size_t i = 0; i < 3721; ++i) {
            const double sum = v.results.Diffuse_rayleigh_transmission[i] + v.results.Diffuse_aerosols_transmission[i];
            // Index 14 is 294 nm, the last corrected wavelength. From index 15 on the irradiance
            // is the plain sum, so exact equality is required.
            if (i >= 15) {
                ASSERT_EQ(v.results.Diffuse_irradiance[i], sum) << elv << " " << i;
            } else {
                EXPECT_NE(v.results.Diffuse_irradiance[i], sum) << elv << " " << i;
            }
        }
    }
}

TEST(DiffuseIrradiance, UltravioletCorrectionByElevationClass) {
    // From 45 deg on only Fdifz = lambda * fdifa1 / 1000 + fdifa0 applies; below
    // 45 deg the factor Fdiftz in air mass and t5 joins it. Checked at 280 nm.
    const auto correction = [](const records::Vmet& v, std::size_t i) {
        // The correction multiplies the sum of the two parts, so dividing by that sum recovers the
        // factor alone.
        return v.results.Diffuse_irradiance[i] / (v.results.Diffuse_rayleigh_transmission[i] + v.results.Diffuse_aerosols_transmission[i]);
    };
    {
        auto v = prepared(60);
        runAll(v, 60);
        const double m = atmosphere::calculateAirmass(atmosphere::Constituent::Aerosols, 60, records::InstrumentKind::Global);
        const double a0 = (-405.89 + 669.51 * m - 421.72 * std::pow(m, 3) + 163.26 * std::pow(m, 4)) /
                          (1 - 1.7483 * m + 0.86666 * m * m);
        const double a1 = (1375.2 - 2268.7 * m + 1430.2 * std::pow(m, 3) - 553.82 * std::pow(m, 4)) /
                          (1 - 1.7459 * m + 0.86337 * m * m);
        EXPECT_NEAR(correction(v, 0), 280 * a1 / 1000 + a0, 1e-9);
        // Index 14 is 294 nm. Together with 280 nm it checks both the slope a1 and the offset a0
        // of the linear law.
        EXPECT_NEAR(correction(v, 14), 294 * a1 / 1000 + a0, 1e-9);
    }
    {
        auto v = prepared(30);
        runAll(v, 30);
        const double m = atmosphere::calculateAirmass(atmosphere::Constituent::Aerosols, 30, records::InstrumentKind::Global);
        // Index 270 is 550 nm, the wavelength whose aerosol optical depth serves as t5.
        const double t = v.results.Aerosols_optical_depth_simulated[270];
        const double a0 = (-81.197 - 42.369 * m + 1.6385 * m * m + 117.14 * std::sqrt(m)) / (1 + 0.0048737 * m * m);
        const double a1 = (287.15 + 148.6 * m - 5.6994 * m * m - 410.8 * std::sqrt(m)) / (1 + 0.005139 * m * m);
        const double b0 = (3.1461 + 4.3549 * t - 0.023703 * t * t - 5.3845 * std::sqrt(t)) / (1 + 1.8418 * t * t);
        const double b1 = (-0.34571 - 0.1714 * t - 0.0022115 * t * t + 0.55363 * std::sqrt(t)) / (1 + 0.046034 * t * t);
        const double b2 = (0.017953 + 0.087827 * t - 0.016289 * t * t - 0.065605 * std::sqrt(t)) / (1 + 3.231 * t * t);
        EXPECT_NEAR(correction(v, 0), (280 * a1 / 1000 + a0) * (b2 * m * m + b1 * m + b0), 1e-9);
    }
}

TEST(DiffuseIrradiance, CapsTheAerosolAirmassAt20) {
    // Without an air mass above 20 at 1 degree the cap would not act there, and the comparison
    // with 0 degrees would prove nothing.
    ASSERT_GT(atmosphere::calculateAirmass(atmosphere::Constituent::Aerosols, 1, records::InstrumentKind::Global), 20);
    const auto base = prepared(1);
    auto at1 = base, at0 = base;
    // Setting both parts to 1 makes the uncorrected sum 2 at every wavelength, so any difference
    // between the runs could come only from the air mass in the correction.
    at1.results.Diffuse_rayleigh_transmission = at1.results.Diffuse_aerosols_transmission = numeric::ArrayOf(1, 3721);
    at0.results.Diffuse_rayleigh_transmission = at0.results.Diffuse_aerosols_transmission = numeric::ArrayOf(1, 3721);
    atmosphere::diffuseIrradiance(at1.setup, 1, at1.results);
    atmosphere::diffuseIrradiance(at0.setup, 0, at0.results);
    EXPECT_EQ(at1.results.Diffuse_irradiance, at0.results.Diffuse_irradiance);
}

}  // namespace
