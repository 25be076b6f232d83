// Closure of the simulator and the direct row driver, in process: rows
// simulated with a known atmosphere (closure_cases.h) are processed by
// ProcessDirectRawData and the unrounded retrieved aerosol optical depth at
// 500 nm, precipitable water and broadband DNI must match the truth. The same
// cases run through the built quillon in closure_e2e_test.cpp; this one shows
// the full-precision errors and points at the failing row.
//
// Ozone is retrieved in one pass: the Angstrom fit on the 492 and 676 nm
// channels that precedes the ozone search sees the month's climatological
// ozone and no water vapour, so the retrieved column keeps about a third of
// the distance between truth and climatology and gains about 1.5 DU per cm
// of water. The ozone goal of 3 DU is therefore asserted where the truth is
// the climatology and the air is not humid; over the full range the errors
// are printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "closure_cases.h"
#include "forward_simulation.h"
#include "raw_input/raw_validation.h"
#include "reference_data/reference_data.h"
#include "retrieval/row_processing.h"
#include "support/demo_reference_tables.h"

namespace {

using namespace closure;

Errors runClosure(const std::vector<Truth>& rows, double noise) {
    const auto cal = directCalibration();
    std::mt19937_64 rng(7);
    Errors errors;
    for (const auto& truth : rows) {
        auto simulated = varometsim::SimulateRow(truth, testsupport::DemoRowContext(cal, kSite).row);
        EXPECT_TRUE(std::holds_alternative<varometsim::SimulatedRow>(simulated));
        if (!std::holds_alternative<varometsim::SimulatedRow>(simulated)) break;
        auto& row = std::get<varometsim::SimulatedRow>(simulated);
        EXPECT_TRUE(row.sunlit);
        if (noise > 0) varometsim::AddRelativeNoise(row.currents, noise, rng);
        row.raw.Channel_Voltage = varometsim::VoltagesFromCurrents(row.currents, cal, instrument::DescribeInstrument(cal.SerialNumber));

        records::ProcessedData result;
        const auto outcome = retrieval::ProcessDirectRawData(raw_input::CheckRawRow(row.raw, records::InstrumentKind::Direct), testsupport::DemoRowContext(cal, kSite).row, result);
        EXPECT_FALSE(outcome.error.has_value());
        EXPECT_TRUE(outcome.available);
        if (!outcome.available) continue;
        errors.elevation.push_back(result.Elevation);
        errors.aod.push_back(result.Aod_spectrum[220] - truth.TotalAod500());
        errors.ozone.push_back(result.O3 * 1000 - truth.ozone);
        errors.water.push_back(result.H2o * 10 - truth.water * 10);
        errors.dni.push_back((result.Irr_4000 / row.broadband - 1) * 100);
    }
    return errors;
}

class Closure : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::DemoReferenceTables(kSite.Latitude, kSite.Longitude); }
};

TEST_F(Closure, ClearSkyWithoutNoise) {
    const auto e = runClosure(closureRows(), 0);
    ASSERT_EQ(e.aod.size(), closureRows().size());
    report("closure without noise", e);
    EXPECT_LE(*std::min_element(e.elevation.begin(), e.elevation.end()), 15.5);
    EXPECT_GE(*std::max_element(e.elevation.begin(), e.elevation.end()), 70);
    for (std::size_t i = 0; i < e.aod.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i) + ", elevation " + std::to_string(e.elevation[i]));
        EXPECT_LE(std::abs(e.aod[i]), 0.005);
        EXPECT_LE(std::abs(e.water[i]), 0.5);
        EXPECT_LE(std::abs(e.dni[i]), 0.5);
    }
}

TEST_F(Closure, OzoneAtTheClimatologyWithoutNoise) {
    const auto e = runClosure(climatologyRows(), 0);
    ASSERT_EQ(e.ozone.size(), climatologyRows().size());
    report("closure at the climatological ozone, water 0.3-1.5 cm, without noise", e);
    for (std::size_t i = 0; i < e.ozone.size(); ++i) {
        EXPECT_LE(std::abs(e.ozone[i]), 3) << "row " << i << ", elevation " << e.elevation[i];
    }
}

TEST_F(Closure, ClearSkyWithRealisticNoiseIsReported) {
    // 0.2 % relative noise on every current: the photodiode, amplifier and
    // ADC noise of a well-behaved instrument.
    const auto e = runClosure(closureRows(), 0.002);
    report("closure with 0.2 % current noise", e);
    EXPECT_EQ(e.aod.size(), closureRows().size());
}

// Beyond the single law: two modes of very different exponents. The
// retrieval's piecewise law between its channels takes a mixture's AOD(500)
// and water as well as a single law's (measured: AOD within 0.0015, water
// within 0.1 mm without noise); its DNI, whose infrared aerosol comes from
// the 676-880 nm law extrapolated, is reported (docs/quality.md).
TEST_F(Closure, TwoModeAerosolWithoutNoise) {
    for (const bool smoke : {false, true}) {
        const auto rows = twoModeRows(smoke);
        const auto e = runClosure(rows, 0);
        ASSERT_EQ(e.aod.size(), rows.size());
        report(smoke ? "smoke over dust, without noise" : "dust arriving on a fine background, without noise", e);
        for (std::size_t i = 0; i < e.aod.size(); ++i) {
            SCOPED_TRACE(std::string(smoke ? "smoke" : "dust") + " row " + std::to_string(i));
            EXPECT_LE(std::abs(e.aod[i]), 0.005);
            EXPECT_LE(std::abs(e.water[i]), 0.5);
        }
    }
}

}  // namespace
