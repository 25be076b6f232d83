// The reference check on the demonstration tables: the model against its
// own spectrum departs nowhere; a table with an O2 band smeared into the
// 676 nm channel (the fault linear interpolation of a coarse table makes)
// puts that channel, and only that one, outside the stated uncertainty.
#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "g173_model_spectrum.h"
#include "reference_check.h"
#include "support/demo_instruments.h"
#include "support/demo_reference_data.h"
#include "support/demo_reference_tables.h"

namespace {

using atmparam::CompareWithReference;
using atmparam::kAstmG173Direct;
using atmparam::ReferenceComparison;

constexpr double kStated = 0.0102;  // calibration 1 % and noise 0.2 % in quadrature

ReferenceComparison compare(const forward_model::RowContext& context, const numeric::Vector& reference) {
    auto compared = CompareWithReference(context, reference, kAstmG173Direct, kStated);
    if (auto* e = std::get_if<records::Error>(&compared)) ADD_FAILURE() << e->text;
    return std::get<ReferenceComparison>(compared);
}

TEST(ReferenceCheck, ModelAgainstItsOwnSpectrumDepartsNowhere) {
    const testsupport::DemoRowContext demo(testsupport::DirectCalibration(), testsupport::kGolden);
    const auto result = compare(demo.row, atmparamtest::ModelSpectrum(demo.row));
    ASSERT_EQ(result.channels.size(), 6u);
    for (const auto& c : result.channels) {
        EXPECT_EQ(c.relative, 0) << c.nm;
        EXPECT_FALSE(c.outside) << c.nm;
        EXPECT_GT(c.referenceCurrent, 0) << c.nm;
    }
    EXPECT_NEAR(result.airMass, 1.5, 0.01);
    ASSERT_EQ(result.broadband.size(), 4u);
    EXPECT_EQ(result.broadband[0].model, result.broadband[0].reference);
    // A clear sea-level sky at air mass 1.5: the direct beam of G173 is 900 W/m2.
    EXPECT_NEAR(result.broadband[0].reference, 900, 60);
    EXPECT_NEAR(result.broadband[1].reference + result.broadband[2].reference + result.broadband[3].reference,
                result.broadband[0].reference, 1e-9);
}

TEST(ReferenceCheck, AnOxygenBandSmearedIntoAChannelIsOutside) {
    const testsupport::DemoRowContext demo(testsupport::DirectCalibration(), testsupport::kGolden);
    const auto reference = atmparamtest::ModelSpectrum(demo.row);

    auto loaded = reference_data::LoadDataFrom(testsupport::DemoReferenceData(), {testsupport::kGolden.Latitude},
                                               {testsupport::kGolden.Longitude});
    auto& wrong = std::get<reference_data::ReferenceTables>(loaded);
    // O2 from 668 to 686 nm at the optical depth 0.03 at air mass 1 (row 1
    // element 0 is 627 nm; the model multiplies by the O2 abundance).
    auto& o2 = wrong.atmosphericData.Abs_o2[1];
    for (int nm = 668; nm <= 686; ++nm) o2[static_cast<std::size_t>(nm - 627)] = 0.03 / 1.67766e5;
    const forward_model::RowContext wrongContext{demo.instrument, wrong, demo.calibration, demo.location};

    const auto result = compare(wrongContext, reference);
    for (const auto& c : result.channels) {
        EXPECT_EQ(c.outside, c.nm == 676) << c.nm << " " << c.relative;
        if (c.nm == 676) {
            EXPECT_LT(c.relative, -0.03);
            EXPECT_NEAR(c.opticalDepth, -std::log1p(c.relative) / result.airMass, 1e-12);
            EXPECT_GT(c.opticalDepth, 0.02);
        }
    }
    EXPECT_LT(result.broadband[0].model, result.broadband[0].reference);
}

}  // namespace
