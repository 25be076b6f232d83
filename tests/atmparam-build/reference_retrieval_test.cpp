// The retrieval fed a reference's currents: fed the model's own currents for
// the G173 atmosphere it gives that atmosphere back within the closure's
// tolerances (the twin case: the row, the sun and the voltages are right).
#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "forward_model/clear_sky.h"
#include "g173_model_spectrum.h"
#include "reference_check.h"
#include "reference_retrieval.h"
#include "support/demo_instruments.h"
#include "support/demo_reference_tables.h"

namespace {

TEST(ReferenceRetrieval, ModelsOwnCurrentsGiveItsAtmosphereBack) {
    const records::GeoLocation site{atmparam::kRetrievalSiteLatitude, atmparam::kRetrievalSiteLongitude, 0, 0};
    const testsupport::DemoRowContext demo(testsupport::DirectCalibration(), site);
    // One Angstrom law, as the retrieval fits it.
    auto atmosphere = atmparam::kAstmG173Direct;
    atmosphere.alphaBelow500 = atmosphere.alphaAbove500 = 1.3;
    auto row = forward_model::SetUpInstrumentRow(demo.row, 0);
    const auto spectrum = atmparamtest::ModelSpectrum(demo.row, atmosphere);
    const auto currents = forward_model::BandCurrents(std::get<forward_model::InstrumentRow>(row), spectrum);

    auto retrieved = atmparam::RetrieveFromReference(demo.row, currents, atmosphere);
    ASSERT_TRUE(std::holds_alternative<atmparam::ReferenceRetrieval>(retrieved))
        << std::get<records::Error>(retrieved).text;
    const auto& r = std::get<atmparam::ReferenceRetrieval>(retrieved);
    EXPECT_NEAR(r.elevationDeg, 90 - atmosphere.zenithDeg, 0.01);
    EXPECT_NEAR(r.aod500, 0.084, 0.005);
    EXPECT_NEAR(r.angstrom440to870, 1.3, 0.1);
    EXPECT_NEAR(r.referenceAngstrom, 1.3, 1e-12);
    EXPECT_NEAR(r.waterCm, atmosphere.waterCm, 0.05);
    EXPECT_NEAR(r.ozoneDu, atmosphere.ozoneDu, 25);  // the search pulls toward the climatology
}

}  // namespace
