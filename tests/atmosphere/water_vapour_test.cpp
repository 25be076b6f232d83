/*
 * Checks the water-vapour transmission model and the search that recovers the water column from
 * channel currents. The model tests take a synthetic record, often with a table that absorbs at a
 * single wavelength, run WaterVapourAbsorption and read the direct and diffuse transmissions it
 * leaves in the record's results. Where a test calls the model several times on one record, the
 * first wavelength set there holds for the later calls and each call replaces the transmissions.
 * The retrieval tests work the other way round: they compute currents for a known column, run
 * ExtractWaterVapourAbsorption and look at Ab_h2o.
 */
#include "atmosphere/water_vapour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "atmosphere/airmass.h"
#include "support/synthetic_vmet.h"

namespace {

using atmosphere::WaterVapourAbsorption;

// A band-model table whose element k (440 + k nm) holds the given row values.
numeric::Table tableWith(std::size_t k, const std::array<double, 17>& c) {
    // 3561 columns cover 440 to 4000 nm. Each of the 17 rows is one coefficient, and a shorter
    // initialiser list leaves its remaining coefficients at 0.
    numeric::Table t = numeric::Mat(17, 3561, 0);
    for (std::size_t j = 0; j < 17; ++j) t[j][k] = c[j];
    return t;
}

// The default pressure makes the pressure factor exactly 1, since 1 - 101.325 / 101.325 is 0, so
// only tests that pass another pressure see that factor.
records::Vmet record(double pressure = 101.325) {
    auto v = testsupport::syntheticDirectVmet(testsupport::syntheticAtmosphere());
    v.inputs.AmbientPressure_kpa = pressure;
    return v;
}

TEST(WaterVapourAbsorption, NoAbsorptionBelow440nmOrWithoutCoefficient) {
    const auto atm = testsupport::syntheticAtmosphere();
    auto v = record();
    WaterVapourAbsorption(atm.Abs_h2o, 45, 2, false, v.setup, v.inputs, v.results);
    // Index i stands for 280 + i nm, so 0 to 159 is 280 to 439 nm, the part before the table's
    // first element.
    for (std::size_t i = 0; i < 160; ++i) ASSERT_EQ(v.results.Water_vapour_transmission[i], 1) << i;
    EXPECT_EQ(v.results.Water_vapour_transmission_diffuse[159], 1);
    EXPECT_EQ(v.results.Water_vapour_transmission[880 - 280], 1);  // c1 = 0 at 880 nm
    EXPECT_LT(v.results.Water_vapour_transmission[940 - 280], 0.99);
}

TEST(WaterVapourAbsorption, TableElementAdvancesWithTheWavelength) {
    // Only element 1 (441 nm) absorbs: a grid starting at 440 nm sees it at
    // position 1, one starting at 441 nm at position 0.
    const auto table = tableWith(1, {0, 0.3, 1, 0, 0, 0, 0, 4});
    auto v = record();
    v.results.Wavelength_array[0] = 440;
    WaterVapourAbsorption(table, 45, 2, true, v.setup, v.inputs, v.results);
    // A copy, because the next call overwrites the transmissions.
    const auto from440 = v.results.Water_vapour_transmission;
    v.results.Wavelength_array[0] = 441;
    WaterVapourAbsorption(table, 45, 2, true, v.setup, v.inputs, v.results);
    EXPECT_EQ(from440[0], 1);
    EXPECT_LT(from440[1], 1);
    EXPECT_EQ(v.results.Water_vapour_transmission[0], from440[1]);
    // Band mode leaves the elements past the band at 0.
    EXPECT_EQ(v.results.Water_vapour_transmission[61], 0);
    // The band fills positions 0 to 60; 61 is the first one past it.
    EXPECT_NE(v.results.Water_vapour_transmission[60], 0);
}

TEST(WaterVapourAbsorption, ColumnFloorPressureOneAndDepthLimits) {
    const double am = atmosphere::calculateAirmass(atmosphere::Constituent::H2O, 45, records::InstrumentKind::Direct);
    auto v = record();
    v.results.Wavelength_array[0] = 440;
    // Bypass row (no scaling) at standard pressure: tau = (am * ab)^0.9426 * c1.
    const auto plain = tableWith(0, {0, 0.3, 1, 0, 0, 0, 0, 4});
    WaterVapourAbsorption(plain, 45, 0, true, v.setup, v.inputs, v.results);
    // The column passed is 0, yet the expected depth uses 0.001: smaller columns are raised to
    // that floor. The comparison is exact, so the grouping of the products matters; regrouping
    // them can change the last bit.
    EXPECT_EQ(v.results.Water_vapour_transmission[0], std::exp(-(std::pow(am * 0.001, 0.9426) * ((1.0 * 1.0) * 0.3))));
    const auto at_zero = v.results.Water_vapour_transmission;
    WaterVapourAbsorption(plain, 45, -2, true, v.setup, v.inputs, v.results);
    EXPECT_EQ(v.results.Water_vapour_transmission, at_zero);

    // With 3 cm and an air mass near 1.4 the power term is about 3.9, so c1 = 1e6 gives a depth
    // near 4e6, cut to 20, and c1 = 1e-12 gives about 4e-12, raised to 1e-7.
    WaterVapourAbsorption(tableWith(0, {0, 1e6, 1, 0, 0, 0, 0, 4}), 45, 3, true, v.setup, v.inputs, v.results);
    EXPECT_EQ(v.results.Water_vapour_transmission[0], std::exp(-20.0));
    WaterVapourAbsorption(tableWith(0, {0, 1e-12, 1, 0, 0, 0, 0, 4}), 45, 3, true, v.setup, v.inputs, v.results);
    EXPECT_EQ(v.results.Water_vapour_transmission[0], std::exp(-1e-7));
}

// One non-trivial branch of each factor, checked against the published
// formulas written out: band type 2, amount form 1, air-mass form 1,
// combined form 1, at 90 kPa.
TEST(WaterVapourAbsorption, ScalingFactorsCombineAsPublished) {
    // c[2] is the band type; c[3], c[7] and c[11] choose the amount, air-mass and combined forms,
    // each followed by the coefficients of its form.
    const std::array<double, 17> c{0, 0.2, 2, 1, 0.1, 0.02, 0.05, 1, 0.3, 0.01, 0.2, 1, 0.4, 0.02, 0.1, 0, 0};
    auto v = record(90);
    v.results.Wavelength_array[0] = 440;
    const double ab = 2.5, elv = 30;
    WaterVapourAbsorption(tableWith(0, c), elv, ab, true, v.setup, v.inputs, v.results);

    const double am = atmosphere::calculateAirmass(atmosphere::Constituent::H2O, elv, records::InstrumentKind::Direct);
    // wd is -0.42232 here, which brings bw to about 0.982.
    const double w0 = 2.92232, wd = ab - w0;
    const double bw = ((c[4] * wd + 1) + (c[5] * wd) * wd) / (c[6] * wd + 1);
    const double x = am - 1;
    const double bmw = ((c[8] * x + 1) + c[9] * x * x) / (c[10] * x + 1);
    const double y = (ab / w0) * am - 1;
    const double g = ((c[12] * y + 1) + c[13] * y * y) / (y * c[14] + 1);
    // 90 kPa gives p = 0.08721 * 0.11177 + 1, about 1.0097.
    const double p = 0.08721 * (1 - 90 / 101.325) + 1;
    const double tau = std::pow(am * ab, 0.9426) * ((g * p) * c[1]);
    // For this band type the direct depth uses g and leaves out bw and bmw. Both must differ
    // clearly from 1, or a direct beam that wrongly included them would still pass.
    ASSERT_GT(std::abs(bw - 1), 1e-3);
    ASSERT_GT(std::abs(bmw - 1), 1e-3);
    EXPECT_NEAR(v.results.Water_vapour_transmission[0], std::exp(-tau), 1e-14);
    // The diffuse beam has a fixed air mass of 1.732 in place of the sun's, so 0.732 takes the
    // part of x, and d * bw replaces g.
    const double d = ((c[8] * 0.732 + 1) + c[9] * 0.732 * 0.732) / (c[10] * 0.732 + 1);
    const double tau_d = std::pow(1.732 * ab, 0.9426) * ((p * (d * bw)) * c[1]);
    EXPECT_NEAR(v.results.Water_vapour_transmission_diffuse[0], std::exp(-tau_d), 1e-14);
}

// Every form of every factor, at low sun, mid sun and just off the zenith
// (air mass a hair below 1), stays finite and within the depth limits.
TEST(WaterVapourAbsorption, EveryBranchIsFiniteIncludingNearTheZenith) {
    auto v = record(85);
    v.results.Wavelength_array[0] = 440;
    for (double elv : {5.0, 40.0, 89.8}) {
        for (double c2 : {1, 2, 3, 4, 5}) {
            for (double c3 : {0, 1, 2, 6}) {
                for (double c7 : {-1, 0, 1, 2, 3, 4, 5}) {
                    for (double c11 : {0, 1, 2, 3}) {
                        const std::array<double, 17> c{0, 0.3, c2, c3, 0.1, 0.02, 0.05, c7, 0.3, 0.8, 0.2,
                                                       c11, 0.4, 0.02, 0.5, 0.1, 0.05};
                        WaterVapourAbsorption(tableWith(0, c), elv, 1.5, true, v.setup, v.inputs, v.results);
                        for (double t : {v.results.Water_vapour_transmission[0], v.results.Water_vapour_transmission_diffuse[0]}) {
                            // Comparisons with NaN are false, so this range check fails on a
                            // non-finite transmission too.
                            ASSERT_TRUE(t >= std::exp(-20.0) && t <= std::exp(-1e-7))
                                << elv << " " << c2 << " " << c3 << " " << c7 << " " << c11 << " " << t;
                        }
                    }
                }
            }
        }
    }
}

TEST(WaterVapourAbsorption, AirMassJustBelowOneActsAsOne) {
    // Precondition: only an air mass below 1 makes the base of form 5's fractional power negative,
    // which would give NaN if it were not held at 0.
    ASSERT_LT(atmosphere::calculateAirmass(atmosphere::Constituent::H2O, 89.8, records::InstrumentKind::Direct), 1);
    auto v = record();
    v.results.Wavelength_array[0] = 440;
    // Fractional-power form 5 gives factor 1 at (air mass - 1) = 0, like form 4.
    WaterVapourAbsorption(tableWith(0, {0, 0.3, 1, 0, 0, 0, 0, 5, 0.3, 0, 0.2}), 89.8, 1.5, true, v.setup, v.inputs,
                          v.results);
    const double form5 = v.results.Water_vapour_transmission[0];
    WaterVapourAbsorption(tableWith(0, {0, 0.3, 1, 0, 0, 0, 0, 4}), 89.8, 1.5, true, v.setup, v.inputs, v.results);
    EXPECT_EQ(form5, v.results.Water_vapour_transmission[0]);
}

TEST(ExtractWaterVapourAbsorption, SearchBoundsAndSkips) {
    const auto atm = testsupport::syntheticAtmosphere();
    // truth is the column behind the currents, preset the value in Ab_h2o before the search, and
    // scale multiplies the current the search relies on. A tolerance of 0 demands the exact value.
    struct Case { double elv, truth, preset, scale, expected, tolerance; };
    const Case cases[] = {
        {30, 2.5, 0, 1, 2.5, 0.002},         // retrieved
        {10, 5.0, 0, 1, 3.5, 0.001},         // direct, low sun: at most 3.5 cm
        {30, 1.0, 1.234, 0.0001, 1.234, 0},   // current below the threshold: kept
        {30, 1.0, 7.5, 0.0001, 6, 0},         // kept, then clamped to 6 cm
        {30, 1.0, 0.7, std::numeric_limits<double>::quiet_NaN(), 0.7, 0},  // NaN current: skipped
    };
    for (const auto& c : cases) {
        auto v = testsupport::syntheticDirectVmet(atm, c.elv);
        // No aerosol, no ozone.
        v.inputs.Channel_current = testsupport::forwardCurrents(v, atm, {1.0, 0, 0, c.truth}, c.elv);
        v.inputs.Channel_current[5] *= c.scale;
        v.results.Ab_h2o = c.preset;
        atmosphere::ExtractWaterVapourAbsorption(v.setup, v.inputs, atm, c.elv, v.results);
        EXPECT_NEAR(v.results.Ab_h2o, c.expected, c.tolerance) << c.elv << " " << c.truth;
        // The full default grid must be in place afterwards, also when the search was skipped.
        EXPECT_EQ(v.results.Wavelength_array, v.setup.Default_wavelength_array);
    }
}

TEST(ExtractWaterVapourAbsorption, NonFiniteModelKeepsThePreviousColumn) {
    const auto atm = testsupport::syntheticAtmosphere();
    auto v = testsupport::syntheticDirectVmet(atm);
    v.inputs.Channel_current = testsupport::forwardCurrents(v, atm, {1.0, 0.05, 0, 2}, 45);
    // Set after the currents are computed, so the measured current stays finite and only the model
    // evaluated inside the search turns NaN.
    v.inputs.Am0[1][940 - 280] = std::numeric_limits<double>::quiet_NaN();
    v.results.Ab_h2o = 1.1;
    atmosphere::ExtractWaterVapourAbsorption(v.setup, v.inputs, atm, 45, v.results);
    EXPECT_EQ(v.results.Ab_h2o, 1.1);
}

}  // namespace
