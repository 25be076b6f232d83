/*
 * Checks the step that rewrites the ultraviolet end of a global spectrum in place, using the
 * diffuse model it computes and stores in the record. One test runs it at low, middle and high sun
 * and looks at which samples change; the other feeds the model's own irradiance back in as the
 * spectrum.
 */
#include "atmosphere/diffuse_transmission.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/global_diffuse_record.h"
#include "support/synthetic_tables.h"

namespace {

// Cross-sections of 1e-20 cm2: the trace gases absorb a few percent in the
// ultraviolet instead of everything.
records::AtmosphericData gases() { return testsupport::SyntheticAtmosphericData(1e-20); }

TEST(DiffuseTransmission, ReplacesOnly280To357nmWithTheScaledBlend) {
    const auto atm = gases();
    for (double elv : {3.0, 35.0, 80.0}) {
        auto v = testsupport::GlobalDiffuseRecord(elv);
        const numeric::Vector input = testsupport::ClearSkyGlobalSpectrum(v);
        numeric::Vector s = input;
        atmosphere::DiffuseTransmission(v.setup, v.inputs, atm, s, elv, v.results);
        ASSERT_EQ(s.size(), 3721u);
        // Index 78 is 358 nm, the first sample that must come back bit for bit.
        for (std::size_t i = 78; i < s.size(); ++i) ASSERT_EQ(s[i], input[i]) << elv << " " << i;
        for (std::size_t i = 0; i < 78; ++i) {
            EXPECT_NE(s[i], input[i]) << elv << " " << i;
            EXPECT_TRUE(std::isfinite(s[i]) && s[i] > 0) << elv << " " << i;
        }
        // The model's fields stay in the record; the gases now hold the diffuse path.
        EXPECT_EQ(v.results.Diffuse_irradiance.size(), 3721u);
        // The diffuse path has a fixed air mass, so a record 5 degrees higher must end with
        // identical gas transmittances.
        auto other = testsupport::GlobalDiffuseRecord(elv + 5);
        numeric::Vector unused = input;
        atmosphere::DiffuseTransmission(other.setup, other.inputs, atm, unused, elv + 5, other.results);
        EXPECT_EQ(v.results.Mixed_gases_transmission, other.results.Mixed_gases_transmission);
    }
}

TEST(DiffuseTransmission, SpectrumEqualToTheDiffuseModelIsReturnedUnchanged) {
    const auto atm = gases();
    auto probe = testsupport::GlobalDiffuseRecord(40);
    numeric::Vector scratch = testsupport::ClearSkyGlobalSpectrum(probe);
    // This run only serves to obtain the model; the blended scratch spectrum is discarded.
    atmosphere::DiffuseTransmission(probe.setup, probe.inputs, atm, scratch, 40, probe.results);

    // A fresh record repeats the same model, so blending it with an equal spectrum must change
    // nothing.
    auto v = testsupport::GlobalDiffuseRecord(40);
    const numeric::Vector model = probe.results.Diffuse_irradiance;
    numeric::Vector s = model;
    atmosphere::DiffuseTransmission(v.setup, v.inputs, atm, s, 40, v.results);
    EXPECT_EQ(s, model);
}

}  // namespace
