// Simulated-measurement closure: currents computed from a known atmosphere
// must lead the retrieval sequence back to that atmosphere.
#include <gtest/gtest.h>

#include <cmath>

#include "support/synthetic_vmet.h"

namespace {

using testsupport::Truth;

struct ClosureCase {
    double elv;
    Truth truth;
    double climatology_du;
};

TEST(Closure, DirectRetrievalsRecoverTheAtmosphere) {
    const ClosureCase cases[] = {
        {45, {1.3, 0.08, 0.30, 1.5}, 300},
        {60, {0.8, 0.15, 0.35, 3.0}, 350},
        {25, {1.6, 0.04, 0.28, 0.8}, 280},
        {89.8, {1.3, 0.08, 0.30, 2.0}, 300},  // near the zenith: air masses a hair below 1
    };
    for (const auto& c : cases) {
        const auto atm = testsupport::syntheticAtmosphere(c.climatology_du);
        auto v = testsupport::syntheticDirectVmet(atm, c.elv);
        v.inputs.Channel_current = testsupport::forwardCurrents(v, atm, c.truth, c.elv);
        testsupport::runDirectRetrievals(v, atm, c.elv, 6);

        SCOPED_TRACE(c.elv);
        EXPECT_NEAR(v.results.Ab_o3, c.truth.ozone, 0.001);
        EXPECT_NEAR(v.results.Ab_h2o, c.truth.water, 0.002);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(v.results.Alpha_array_um[k], c.truth.alpha, 0.02) << "band " << k;
            EXPECT_NEAR(v.results.Beta_array_um[k], c.truth.beta, 0.002) << "band " << k;
        }
        // Aerosol optical depth at 500 nm (grid index 220).
        EXPECT_NEAR(v.results.Aerosols_optical_depth[220], c.truth.beta * std::pow(0.5, -c.truth.alpha), 0.002);
        for (double x : testsupport::directSpectrum(v)) ASSERT_TRUE(std::isfinite(x));
        for (double x : v.results.Water_vapour_transmission) ASSERT_TRUE(std::isfinite(x));
    }
}

// A climatology far from the truth biases the aerosol fit around the ozone
// channel (it sees the climatological ozone in the 492 and 676 nm bands); the
// search still moves the column from the climatology most of the way to the
// truth, and the water column stays close.
TEST(Closure, OzoneFromAPoorClimatologyMovesTowardsTheTruth) {
    const auto atm = testsupport::syntheticAtmosphere(450);
    auto v = testsupport::syntheticDirectVmet(atm, 40);
    const Truth truth{1.2, 0.1, 0.25, 2.0};
    v.inputs.Channel_current = testsupport::forwardCurrents(v, atm, truth, 40);
    testsupport::runDirectRetrievals(v, atm, 40, 1);
    EXPECT_LT(std::abs(v.results.Ab_o3 - truth.ozone), 0.5 * (0.45 - truth.ozone));
    EXPECT_NEAR(v.results.Ab_h2o, truth.water, 0.1);
}

}  // namespace
