#include "atmosphere/cloud_filter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "atmosphere/airmass.h"
#include "support/synthetic_vmet.h"

namespace {

constexpr std::size_t k0 = 500;  // 780 nm

// A record whose reference spectrum is a single point at 780 nm with value
// T_a (the reference aerosol transmittance there) and every other
// transmittance 1, so the broadband integrals are exact and the clearness
// factor is exactly the ratio the test asks for.
struct Fixture {
    records::Vmet vmet;
    records::ProcessedData pd;
    double reference = 0;

    Fixture(double elevation, double clearness, double ozone) {
        const auto atm = testsupport::syntheticAtmosphere();
        vmet = testsupport::syntheticDirectVmet(atm, elevation);
        vmet.results.Rayleigh_transmission = numeric::ArrayOf(1, vmet.setup.N);
        vmet.results.Ozone_transmission_guess = numeric::ArrayOf(1, vmet.setup.N);
        vmet.inputs.Am0[1] = numeric::ArrayOf(0, vmet.setup.N);
        vmet.inputs.Am0[1][k0] = 1;
        vmet.results.Aerosols_optical_depth = numeric::ArrayOf(0.1, vmet.setup.N);
        vmet.results.Ab_o3 = ozone;
        vmet.results.Ab_h2o = 1.2;
        const double m = atmosphere::calculateAirmass(atmosphere::Constituent::Aerosols, elevation, records::InstrumentKind::Direct);
        const double beta = 0.05 * std::pow(0.5, 1.22);
        reference = std::exp(-m * (beta / std::pow(780.0 / 1000, 1.22)));
        pd.Elevation = elevation;
        pd.Irr_spectrum = numeric::ArrayOf(0, vmet.setup.N);
        pd.Irr_spectrum[k0] = clearness * reference;
        EXPECT_EQ(pd.Irr_spectrum[k0] / reference, clearness);  // exact by construction
    }
};

TEST(CloudFilter, BoundaryCases) {
    struct Case {
        double elevation, clearness, ozone;
        bool water_kept, ozone_kept, aerosols_kept;
    };
    const Case cases[] = {
        {30, 1.0, 0.3, true, true, true},
        {30, 1.0, 0.65, true, false, true},  // ozone range is exclusive
        {30, 1.0, 0.1, true, false, true},
        {11, 1.0, 0.3, false, false, true},
        {12, 1.0, 0.3, false, false, true},  // elevation limits are exclusive
        {10, 1.0, 0.3, false, false, false},
        {30, 0.4, 0.3, false, false, false},  // clearness limit is exclusive
        {80, 0.5, 0.3, true, true, true},
    };
    for (const auto& c : cases) {
        Fixture f(c.elevation, c.clearness, c.ozone);
        const auto spectrum = f.pd.Irr_spectrum;
        const auto water_before = f.vmet.results.Water_vapour_transmission;
        atmosphere::CloudFilter(f.vmet.setup, f.vmet.inputs, f.pd, f.vmet.results);

        SCOPED_TRACE(testing::Message() << c.elevation << " " << c.clearness << " " << c.ozone);
        EXPECT_EQ(f.vmet.results.Ab_h2o, c.water_kept ? 1.2 : -1);
        EXPECT_EQ(f.vmet.results.Water_vapour_transmission, c.water_kept ? water_before : numeric::ArrayOf(-1, 3721));
        EXPECT_EQ(f.vmet.results.Ab_o3, c.ozone_kept ? c.ozone : -1);
        if (!c.ozone_kept) {
            EXPECT_EQ(f.vmet.results.Ozone_transmission, numeric::ArrayOf(-1, 3721));
        }
        EXPECT_EQ(f.vmet.results.Aerosols_optical_depth, numeric::ArrayOf(c.aerosols_kept ? 0.1 : -1, 3721));
        EXPECT_EQ(f.pd.Irr_spectrum, spectrum);
    }
}

// After the full retrieval sequence, the spectrum is the product of Am0 and the
// six transmittances; a rejection by the screen afterwards leaves it alone.
TEST(CloudFilter, SolvedSpectrumIsUntouchedByRejections) {
    const auto atm = testsupport::syntheticAtmosphere();
    auto v = testsupport::syntheticDirectVmet(atm, 11);
    v.inputs.Channel_current = testsupport::forwardCurrents(v, atm, {}, 11);
    testsupport::runDirectRetrievals(v, atm, 11, 6);
    records::ProcessedData pd;
    pd.Elevation = 11;
    pd.Irr_spectrum = testsupport::directSpectrum(v);
    const auto solved = pd.Irr_spectrum;
    atmosphere::CloudFilter(v.setup, v.inputs, pd, v.results);
    EXPECT_EQ(v.results.Ab_o3, -1);
    EXPECT_EQ(v.results.Ab_h2o, -1);
    EXPECT_NE(v.results.Aerosols_optical_depth[220], -1);  // 11 degrees: aerosols kept
    ASSERT_EQ(pd.Irr_spectrum.size(), 3721u);
    EXPECT_EQ(pd.Irr_spectrum, solved);
}

}  // namespace
