// The ozone correction of serial 119: its factor from 12 degrees of
// elevation, in the plane-parallel air mass, and 1 below and elsewhere.
#include "retrieval/ozone_correction.h"

#include <gtest/gtest.h>

#include <cmath>

#include "raw_input/raw_validation.h"
#include "retrieval/row_processing.h"
#include "support/demo_reference_tables.h"

namespace {

using instrument::DescribeInstrument;

TEST(OzoneCorrection, Serial119FromTwelveDegreesOnly) {
    struct Case {
        double elevation;
        bool corrected;
    };
    const Case cases[] = {{11.999, false}, {12.0, true}, {30, true}, {60, true}, {-1, false}, {NAN, false}};
    for (const auto& c : cases) {
        const double m = 1 / std::sin((c.elevation * 3.141592653589793) / 180);
        const double expected = c.corrected ? 1.0359 - 0.321 * std::exp(-0.5927 * m) : 1;
        EXPECT_EQ(retrieval::OzoneCorrectionFactor(DescribeInstrument(119), c.elevation), expected) << c.elevation;
        EXPECT_EQ(retrieval::OzoneCorrectionFactor(DescribeInstrument(107), c.elevation), 1) << c.elevation;
    }
    // Air mass 2 at 30 degrees: 1.0359 - 0.321 exp(-1.1854) = 0.93779 (four decimals of the published law).
    EXPECT_NEAR(retrieval::OzoneCorrectionFactor(DescribeInstrument(119), 30), 0.93779, 5e-6);
}

// The direct row driver leaves the factor in the row for the summary: serial
// 119's at the row's elevation, 1 for the others.
TEST(OzoneCorrection, TheDirectRowCarriesItsFactor) {
    const records::GeoLocation site{39.74, -105.18, 1650, 0};
    for (std::int64_t serial : {119, 120}) {
        records::Calibration cal;
        cal.SerialNumber = serial;
        cal.AdcSlope = 1;
        cal.It1CalibrationFactor = 1;
        cal.ReferenceTemperature = 25;
        cal.TempCoefficients = {0.01, 0.01, 0.01, 0.01, 0.01, 0.01};
        cal.CalibrationFactors = {1, 1, 1, 1, 1, 1};
        records::RawData raw;
        raw.Timestamps = records::DateTime::FromFields(2021, 6, 15, 12, 0, 0);
        raw.Timezone = -7;
        raw.Pressure = 83;
        raw.External_Temperature = 20;
        raw.Internal_Temperature = 25;
        raw.External_Humidity = 20;
        raw.Channel_Voltage = {600, 600, 600, 600, 600, 600};
        const testsupport::DemoRowContext context(cal, site);
        records::ProcessedData pd;
        const auto out = retrieval::ProcessDirectRawData(raw_input::CheckRawRow(raw, context.instrument.kind),
                                                         context.row, pd);
        ASSERT_TRUE(out.available) << serial;
        EXPECT_EQ(pd.Ozone_correction, retrieval::OzoneCorrectionFactor(DescribeInstrument(serial), pd.Elevation));
        EXPECT_EQ(pd.Ozone_correction == 1, serial != 119) << serial << " at " << pd.Elevation << " degrees";
    }
}

}  // namespace
