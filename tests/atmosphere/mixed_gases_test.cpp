/*
 * Checks the optical depth and transmittance of the mixed gases, using synthetic tables that hold
 * the same coefficient everywhere. Each gas then contributes a constant depth inside its band, so
 * the total at a wavelength shows which gases are active there. The tests vary elevation, beam,
 * pressure, carbon dioxide and table length in turn, and read the outcome from the record's
 * results.
 */
#include "atmosphere/mixed_gases.h"

#include <gtest/gtest.h>

#include <cmath>

#include "atmosphere/airmass.h"
#include "records/vmet.h"
#include "support/synthetic_tables.h"

namespace {

constexpr double kK = 1e-4;  // every absorption coefficient of the synthetic tables

// Sets only the inputs the gas step needs, with 400 ppm of carbon dioxide as the base that kCo2
// assumes.
records::Vmet stateAt(double pressure_ratio, double temperature_ratio, records::InstrumentKind kind = records::InstrumentKind::Direct) {
    records::Vmet v;
    v.setup.Product_type = kind;
    v.setup.N = 3721;
    v.inputs.PressureRatio = pressure_ratio;
    v.inputs.TemperatureRatio = temperature_ratio;
    v.setup.Co2_ppm = 400;
    v.setup.Loschmidt_constant = 1e19 * 2.6867775;
    return v;
}

// Turns a wavelength into its grid index. nm must be at least 280, since a negative difference
// would wrap to a huge unsigned index.
std::size_t at(int nm) { return static_cast<std::size_t>(nm - 280); }

// Optical depth k x abundance of each gas at P = 1, T = 1, air mass 1, from the
// abundance formulas evaluated by hand.
constexpr double kCh4 = 1.475287775 * kK;
constexpr double kCo = 0.08883821297379652 * kK;
constexpr double kCo2 = 321.074 * kK;
constexpr double kN2 = 3.8298 * kK;
constexpr double kN2o = 0.24344 * kK;
constexpr double kO2 = 167766.0 * kK;
// The factor 1e-46 scales the table value, and L is the Loschmidt constant set in stateAt, which
// enters squared.
constexpr double kO4 = 1.3117233026131306e-07;  // 1e-46 x k x 1.8171e4 x L^2

TEST(MixedGasesAbsorption, EachGasAbsorbsOnlyInItsBand) {
    const auto tables = testsupport::SyntheticAtmosphericData(kK);
    auto v = stateAt(1, 1);
    atmosphere::MixedGasesAbsorption(atmosphere::Beam::Direct, v.setup, v.inputs, tables, 90, v.results);
    ASSERT_EQ(v.results.Mixed_gases_optical_depth.size(), 3721u);
    ASSERT_EQ(v.results.Mixed_gases_transmission.size(), 3721u);
    struct Case {
        int nm;
        double depth;
    };
    // Neighbouring wavelengths straddle the band edges: O2 joins between 626 and 627 nm and leaves
    // between 1581 and 1582, and O4 leaves between 1593 and 1594.
    const Case cases[] = {
        {280, kO4},
        {626, kO4},
        {627, kO4 + kO2},
        {1035, kO4 + kO2},
        {1036, kO4 + kO2 + kCo2},
        {1581, kO4 + kO2 + kCo2},
        {1582, kO4 + kCo2},
        {1593, kO4 + kCo2},
        {1594, kCo2},
        {1616, kCo2},
        {1617, kCo2 + kCh4},
        {1950, kCo2 + kCh4 + kN2o},
        {2310, kCh4 + kCo2 + kN2o + kCo},
        {2405, kCh4 + kCo2 + kN2o + kCo},
        {2406, kCh4 + kCo2 + kN2o},
        {3645, kCh4 + kCo2 + kN2 + kN2o},
        {4000, kCh4 + kCo2 + kN2 + kN2o},
    };
    for (const auto& c : cases) {
        const double depth = v.results.Mixed_gases_optical_depth[at(c.nm)];
        // The tolerance is relative, so even the O4 depth of about 1.3e-7 still shows beside the
        // O2 depth of about 16.8.
        EXPECT_NEAR(depth, c.depth, c.depth * 1e-13) << c.nm;
        EXPECT_NEAR(v.results.Mixed_gases_transmission[at(c.nm)], std::exp(-c.depth), 1e-13) << c.nm;
    }
}

TEST(MixedGasesAbsorption, WeightsEachGasByItsOwnAirmass) {
    const auto tables = testsupport::SyntheticAtmosphericData(kK);
    auto v = stateAt(1, 1);
    atmosphere::MixedGasesAbsorption(atmosphere::Beam::Direct, v.setup, v.inputs, tables, 30, v.results);
    // Only carbon dioxide absorbs at 1600 nm and only O4 at 500 nm, so each total exposes the air
    // mass of a single gas.
    EXPECT_EQ(v.results.Mixed_gases_optical_depth[at(1600)],
              kCo2 * atmosphere::calculateAirmass(atmosphere::Constituent::CO2, 30, records::InstrumentKind::Direct));
    EXPECT_NEAR(v.results.Mixed_gases_optical_depth[at(500)],
                kO4 * atmosphere::calculateAirmass(atmosphere::Constituent::O4, 30, records::InstrumentKind::Direct),
                1e-20);
}

TEST(MixedGasesAbsorption, DiffuseBeamUsesTheFixedAirmassAtAnyElevation) {
    const auto tables = testsupport::SyntheticAtmosphericData(kK);
    auto zenith = stateAt(1, 1);
    auto low = stateAt(1, 1, records::InstrumentKind::Global);
    auto high = stateAt(1, 1, records::InstrumentKind::Global);
    // The direct beam at 90 degrees has air mass 1, which makes it the unweighted reference for
    // the diffuse runs.
    atmosphere::MixedGasesAbsorption(atmosphere::Beam::Direct, zenith.setup, zenith.inputs, tables, 90, zenith.results);
    atmosphere::MixedGasesAbsorption(atmosphere::Beam::Diffuse, low.setup, low.inputs, tables, 3, low.results);
    atmosphere::MixedGasesAbsorption(atmosphere::Beam::Diffuse, high.setup, high.inputs, tables, 70, high.results);
    EXPECT_EQ(low.results.Mixed_gases_optical_depth, high.results.Mixed_gases_optical_depth);
    EXPECT_EQ(low.results.Mixed_gases_transmission, high.results.Mixed_gases_transmission);
    for (std::size_t i = 0; i < 3721; i += 53) {
        // The fixed diffuse air mass is 1.732, applied to every gas alike, so each depth is the
        // zenith depth times that number.
        EXPECT_NEAR(low.results.Mixed_gases_optical_depth[i], zenith.results.Mixed_gases_optical_depth[i] * 1.732,
                    zenith.results.Mixed_gases_optical_depth[i] * 1e-14)
            << i;
    }
}

TEST(MixedGasesAbsorption, NoPressureMeansNoAbsorption) {
    const auto tables = testsupport::SyntheticAtmosphericData(kK);
    // A pressure ratio of 0 removes every abundance, whatever the temperature ratio; the depth is
    // then exactly 0 and the transmittance exp(0) = 1.
    auto v = stateAt(0, 1.05);
    atmosphere::MixedGasesAbsorption(atmosphere::Beam::Direct, v.setup, v.inputs, tables, 20, v.results);
    EXPECT_EQ(v.results.Mixed_gases_transmission, numeric::ArrayOf(1, 3721));
    EXPECT_EQ(v.results.Mixed_gases_optical_depth, numeric::ArrayOf(0, 3721));
}

TEST(MixedGasesAbsorption, CarbonDioxideEntersLinearly) {
    const auto tables = testsupport::SyntheticAtmosphericData(kK);
    auto base = stateAt(0.9, 1.1);
    auto doubled = stateAt(0.9, 1.1);
    doubled.setup.Co2_ppm = 800;
    atmosphere::MixedGasesAbsorption(atmosphere::Beam::Direct, base.setup, base.inputs, tables, 45, base.results);
    atmosphere::MixedGasesAbsorption(atmosphere::Beam::Direct, doubled.setup, doubled.inputs, tables, 45,
                                     doubled.results);
    // With carbon dioxide alone at 1600 nm, doubling the ppm doubles the whole depth, and a factor
    // of 2 is exact in floating point.
    EXPECT_EQ(doubled.results.Mixed_gases_optical_depth[at(1600)],
              2 * base.results.Mixed_gases_optical_depth[at(1600)]);
    // 800 nm lies below the carbon dioxide band, so the extra ppm must leave it untouched.
    EXPECT_EQ(doubled.results.Mixed_gases_optical_depth[at(800)], base.results.Mixed_gases_optical_depth[at(800)]);
}

// Short tables are refused when the reference data are loaded; the step
// itself still never reads past one.
TEST(MixedGasesAbsorption, ShortTablesAreNeverReadPast) {
    auto tables = testsupport::SyntheticAtmosphericData(kK);
    // Row 1 holds the coefficients. With 100 left, 1100 nm still finds its value but 1600 nm falls
    // past the end.
    tables.Abs_co2[1].resize(100);
    tables.Abs_o4.resize(1);  // no row 1 at all

    auto v = stateAt(1, 1);
    atmosphere::MixedGasesAbsorption(atmosphere::Beam::Direct, v.setup, v.inputs, tables, 90, v.results);
    EXPECT_EQ(v.results.Mixed_gases_optical_depth[at(300)], 0);
    EXPECT_EQ(v.results.Mixed_gases_optical_depth[at(1600)], 0);
    // O4 would normally add its depth here too; with its row gone it counts as 0, and the other
    // gases are still summed.
    EXPECT_EQ(v.results.Mixed_gases_optical_depth[at(1100)], kO2 + kCo2);
}

}  // namespace
