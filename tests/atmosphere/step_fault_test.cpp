// A retrieval step whose channel has no band data in the solver record does
// not pass silently: it names itself in Step_fault, which the solver returns
// as the row's error. The first fault is kept.
#include <gtest/gtest.h>

#include "atmosphere/angstrom_fit.h"
#include "atmosphere/ozone.h"
#include "atmosphere/water_vapour.h"
#include "support/synthetic_vmet.h"

namespace {

TEST(StepFault, StepsWithoutBandDataSaySo) {
    const auto atm = testsupport::syntheticAtmosphere();
    struct Case {
        std::size_t channel;  // whose band data is removed
        void (*step)(records::Vmet&, const records::AtmosphericData&);
        const char* expected;
    };
    const Case cases[] = {
        {5,
         [](records::Vmet& v, const records::AtmosphericData& a) {
             atmosphere::ExtractWaterVapourAbsorption(v.setup, v.inputs, a, 45, v.results);
         },
         "water-vapour retrieval: no band data for the 940 nm channel"},
        {2,
         [](records::Vmet& v, const records::AtmosphericData& a) {
             atmosphere::ExtractOzoneAbsorption(v.setup, v.inputs, a, 45, 6, 0, v.results);
         },
         "ozone retrieval: no band data for the 610 nm channel"},
        {3,
         [](records::Vmet& v, const records::AtmosphericData&) {
             atmosphere::approximateAlphaAndBeta(1, 3, 1.4, v.setup, v.inputs, v.results);
         },
         "Angstrom fit: no band data for the channels at positions 1 and 3"},
    };
    for (const auto& c : cases) {
        auto v = testsupport::syntheticDirectVmet(atm);
        v.inputs.Channel_current = testsupport::forwardCurrents(v, atm, testsupport::Truth{}, 45);
        auto whole = v;
        c.step(whole, atm);
        EXPECT_FALSE(whole.results.Step_fault) << c.expected;

        v.setup.Channel_responsivity[c.channel].clear();
        c.step(v, atm);
        ASSERT_TRUE(v.results.Step_fault) << c.expected;
        EXPECT_EQ(v.results.Step_fault->text, c.expected);
    }

    auto v = testsupport::syntheticDirectVmet(atm);
    v.setup.Channel_responsivity[5].clear();
    atmosphere::ExtractWaterVapourAbsorption(v.setup, v.inputs, atm, 45, v.results);
    records::NoteStepFault(v.results, "later");
    EXPECT_EQ(v.results.Step_fault->text, "water-vapour retrieval: no band data for the 940 nm channel");
}

}  // namespace
