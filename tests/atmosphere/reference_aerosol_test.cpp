#include "atmosphere/reference_aerosol.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/global_diffuse_record.h"

namespace {

constexpr std::size_t k500nm = 220, k550nm = 270, k1000nm = 720, k3000nm = 2720;

TEST(SimulateAerosolExtinction, IsTheSameReferenceAerosolAtEveryElevation) {
    auto low = testsupport::GlobalDiffuseRecord(5);
    auto high = testsupport::GlobalDiffuseRecord(60);
    atmosphere::simulateAerosolExtinction(0.1, low.setup, 5, low.results);
    atmosphere::simulateAerosolExtinction(0.1, high.setup, 60, high.results);

    for (const auto* v : {&low, &high}) {
        ASSERT_EQ(v->results.Aerosols_optical_depth_simulated.size(), 3721u);
        EXPECT_NEAR(v->results.Aerosols_optical_depth_simulated[k500nm], 0.1, 1e-15);
        // The short-wave branch meets the long-wave one at 500 nm.
        EXPECT_NEAR(v->results.Aerosols_optical_depth_simulated[k500nm - 1], 0.1 * std::pow(0.5 / 0.499, 0.981), 1e-15);
        EXPECT_NEAR(v->results.Aerosols_optical_depth_simulated[k550nm], 0.1 * std::pow(0.5 / 0.55, 1.22), 1e-15);
    }
    for (std::size_t i = 0; i < 3721; ++i) {
        EXPECT_EQ(low.results.Aerosols_transmission_absorbed_diffuse[i],
                  high.results.Aerosols_transmission_absorbed_diffuse[i]) << i;
        EXPECT_EQ(low.results.Asymetric_factor[i], high.results.Asymetric_factor[i]) << i;
    }
    // The scattered part travels the aerosol air mass: more extinction at low sun.
    EXPECT_LT(low.results.Aerosols_transmission_scattered[k500nm],
              high.results.Aerosols_transmission_scattered[k500nm]);
    const double m_aer = atmosphere::calculateAirmass(atmosphere::Constituent::Aerosols, 60, records::InstrumentKind::Global);
    EXPECT_DOUBLE_EQ(high.results.Aerosols_transmission_scattered[k500nm],
                     std::exp(-m_aer * high.results.Aerosols_optical_depth_scattered[k500nm]));
    EXPECT_DOUBLE_EQ(high.results.Aerosols_transmission_absorbed_diffuse[k500nm],
                     std::exp(-1.732 * high.results.Aerosol_optical_depth_absorbed[k500nm]));
}

// Published cases: the SMARTS 2.9.5 sample runs with the SRA continental
// aerosol, whose Angstrom exponents are this reference aerosol's (printout
// "Alpha1 = 0.9810  Alpha2 = 1.2200"), print its optical depth at 550 nm and
// Angstrom's beta (the optical depth at 1 um) for the given depth at 500 nm,
// rounded to 4 decimals: Example_8 (Phoenix_summer_day_UV) and Example_7
// (Phoenix_summer_UV) of the SMARTS 2.9.5 distribution (C. A. Gueymard, 2005).
TEST(SimulateAerosolExtinction, MatchesTheSmartsSampleRunsWithTheSameAerosol) {
    struct Case {
        double aod500, aod550, beta;
    };
    const Case cases[] = {
        {0.0500, 0.0445, 0.0215},  // Example_8
        {0.0850, 0.0757, 0.0365},  // Example_7
    };
    const double rounding = 0.5e-4;
    for (const auto& c : cases) {
        auto v = testsupport::GlobalDiffuseRecord(30);
        atmosphere::simulateAerosolExtinction(c.aod500, v.setup, 30, v.results);
        EXPECT_NEAR(v.results.Aerosols_optical_depth_simulated[k550nm], c.aod550, rounding) << c.aod500;
        EXPECT_NEAR(v.results.Aerosols_optical_depth_simulated[k1000nm], c.beta, rounding) << c.aod500;
    }
}

TEST(SimulateAerosolExtinction, SplitsByTheModelsAlbedoOnBothSidesOf2000nm) {
    auto v = testsupport::GlobalDiffuseRecord(30);
    atmosphere::simulateAerosolExtinction(0.1, v.setup, 30, v.results);
    const auto albedo = [&](std::size_t i) {
        return v.results.Aerosols_optical_depth_scattered[i] / v.results.Aerosols_optical_depth_simulated[i];
    };
    // Polynomial below 2000 nm: at 1 um the sum of the four coefficients.
    EXPECT_NEAR(albedo(k1000nm), 0.84372 + 0.30206 - 0.47838 + 0.15647, 1e-12);
    // Logistic dip from 2000 nm on.
    const double e = std::exp((3.0 - 2.8357) * 1.486);
    EXPECT_NEAR(albedo(k3000nm), 1 - 1.2853 * e / ((e + 1) * (e + 1)), 1e-12);
    for (std::size_t i = 0; i < 3721; ++i) {
        const auto& s = v;
        EXPECT_NEAR(s.results.Aerosols_optical_depth_scattered[i] + s.results.Aerosol_optical_depth_absorbed[i],
                    s.results.Aerosols_optical_depth_simulated[i], 1e-15)
            << i;
        // The model's asymmetry factor never reaches the 0.99 cap.
        EXPECT_GT(s.results.Asymetric_factor[i], 0.6) << i;
        EXPECT_LT(s.results.Asymetric_factor[i], 0.8) << i;
    }
    EXPECT_NEAR(v.results.Asymetric_factor[k1000nm], 0.75141 - 0.35648 + 0.29982 - 0.081346 + 0.0073038, 1e-12);
}

}  // namespace
