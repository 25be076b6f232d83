// The global instrument's simulated truth and its retrieval: the simulator's
// global horizontal spectrum is the beam on the horizontal plus the model's
// diffuse sky, its channel currents are that light band-integrated with the
// calibration's own factors, and the global row driver turns them back into a
// global irradiance, which is compared with the simulated truth (reported:
// the global retrieval fits a direct-beam model times G_vmet_factor to light
// that holds a diffuse part, so the closure is not exact by construction).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "closure_cases.h"
#include "forward_simulation.h"
#include "raw_input/raw_validation.h"
#include "reference_data/reference_data.h"
#include "retrieval/row_processing.h"
#include "support/demo_reference_tables.h"

namespace {

using namespace closure;

class GlobalSimulation : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::DemoReferenceTables(kSite.Latitude, kSite.Longitude); }
};

TEST_F(GlobalSimulation, RetrievedGlobalIrradianceAgainstTheTruth) {
    const auto cal = globalCalibration();
    std::vector<double> errors;
    std::printf("  elev   AOD500  O3(DU) H2O(cm)   DNI     DHI     GHI truth  GHI retrieved error %%\n");
    for (const auto& truth : closureRows()) {
        auto simulated = varometsim::SimulateRow(truth, testsupport::DemoRowContext(cal, kSite).row);
        ASSERT_TRUE(std::holds_alternative<varometsim::SimulatedRow>(simulated));
        auto& row = std::get<varometsim::SimulatedRow>(simulated);
        ASSERT_TRUE(row.sunlit);
        const double sinElevation = std::sin(row.elevation * 3.141592653589793 / 180);
        const double diffuse = row.globalBroadband - row.broadband * sinElevation;
        row.raw.Channel_Voltage = varometsim::VoltagesFromCurrents(row.currents, cal, instrument::DescribeInstrument(cal.SerialNumber));

        records::ProcessedData result;
        const auto outcome = retrieval::ProcessGlobalRawData(raw_input::CheckRawRow(row.raw, records::InstrumentKind::Global), testsupport::DemoRowContext(cal, kSite).row, result);
        ASSERT_FALSE(outcome.error.has_value()) << outcome.error->text;
        ASSERT_TRUE(outcome.available);
        ASSERT_TRUE(std::isfinite(result.Irr_4000));
        const double error = (result.Irr_4000 / row.globalBroadband - 1) * 100;
        errors.push_back(error);
        std::printf("%6.1f %7.3f %7.0f %6.2f %7.1f %7.1f %10.1f %12.1f %8.2f\n", row.elevation, truth.aod500,
                    truth.ozone, truth.water, row.broadband, diffuse, row.globalBroadband, result.Irr_4000, error);
        EXPECT_GT(diffuse, 0) << "elevation " << row.elevation;
        EXPECT_LT(diffuse, row.globalBroadband) << "elevation " << row.elevation;
    }
    std::printf("global closure (%zu rows): GHI error max %.2f %%, rms %.2f %%\n", errors.size(), maxAbs(errors),
                rms(errors));
}

TEST_F(GlobalSimulation, ClearHighSunGlobalIsAsMeasuredInTheField) {
    // Golden (1650 m), 15 June, solar noon, AOD 0.1, 300 DU, 1.5 cm: a clear
    // sky gives a direct normal irradiance near 950 W/m2 and a global near
    // 1000 W/m2, of which the diffuse sky is some 5 to 15 %.
    Truth t;
    t.timestamp = records::DateTime::FromFields(2021, 6, 15, 12, 15, 0);
    t.timezone = -7;
    t.pressure = 83.2;
    t.temperature = 20;
    t.aod500 = 0.1;
    t.angstrom = 1.3;
    t.ozone = 300;
    t.water = 1.5;
    auto simulated = varometsim::SimulateRow(t, testsupport::DemoRowContext(globalCalibration(), kSite).row);
    ASSERT_TRUE(std::holds_alternative<varometsim::SimulatedRow>(simulated));
    const auto& row = std::get<varometsim::SimulatedRow>(simulated);
    const double diffuse = row.globalBroadband - row.broadband * std::sin(row.elevation * 3.141592653589793 / 180);
    std::printf("elevation %.2f: DNI %.1f W/m2, GHI %.1f W/m2, diffuse %.1f W/m2\n", row.elevation, row.broadband,
                row.globalBroadband, diffuse);
    EXPECT_GT(row.elevation, 73);
    EXPECT_NEAR(row.broadband, 950, 60);
    EXPECT_NEAR(row.globalBroadband, 1000, 70);
    EXPECT_GT(diffuse, 0.05 * row.globalBroadband);
    EXPECT_LT(diffuse, 0.15 * row.globalBroadband);
}

}  // namespace
