// The batch solves every row on a fresh record and writes its summary row and
// spectrum file from that record alone. A row driver leaves the fields its
// path does not set as they were, so this holds only while every output
// column reads fields that each row of its kind sets: run the drivers on one
// record shared by a sequence of rows of every path (after a seed of other
// values) and the outputs must be those of the fresh records.
#include <gtest/gtest.h>

#include <variant>

#include "outputs/spectrum_file.h"
#include "outputs/summary_table.h"
#include "raw_input/raw_validation.h"
#include "retrieval/row_processing.h"
#include "support/demo_reference_tables.h"

namespace {

const records::GeoLocation kSite{39.74, -105.18, 1650, 0};

records::Calibration calibration(std::int64_t serial, std::size_t channels) {
    records::Calibration cal;
    cal.SerialNumber = serial;
    cal.AdcSlope = 1;
    cal.It1CalibrationFactor = 1;
    cal.ReferenceTemperature = 25;
    cal.TempCoefficients = numeric::ArrayOf(channels == 6 ? 0.01 : 0.001, static_cast<std::int64_t>(channels));
    cal.CalibrationFactors = numeric::ArrayOf(channels == 6 ? 1 : 0.3, static_cast<std::int64_t>(channels));
    return cal;
}

TEST(RowsStandAlone, OutputsOfAFreshRecordMatchThoseOfOneRecordSharedByEarlierRows) {
    records::ProcessedData seed;
    seed.Airmass = seed.O3 = seed.H2o = seed.Ratio_1550nm = seed.Irr_4000 = 7;
    seed.Irr_spectrum = seed.Aod = seed.Aod_spectrum = seed.O3_spectrum = seed.H2o_spectrum = {7};
    seed.Channel_Current = seed.Rayleigh_transmission = {7};
    struct Case {
        const char* what;
        double millivolts;
        int hour;
        double pressure;
        double timezone;
    };
    const Case cases[] = {
        {"usable", 600, 12, 83, -7},      {"night", 600, 0, 83, -7},    {"dim", 0.001, 12, 83, -7},
        {"implausible", 600, 12, 25, -7}, {"zone 30 h", 600, 12, 83, 30}, {"usable at 15 h", 600, 15, 83, -7},
    };
    for (const auto& cal : {calibration(120, 6), calibration(1021, 9)}) {
        const testsupport::DemoRowContext context(cal, kSite);
        const auto kind = context.instrument.kind;
        records::ProcessedData inPlace = seed;
        for (const auto& c : cases) {
            records::RawData r;
            r.Timestamps = records::DateTime::FromFields(2021, 6, 15, c.hour, 0, 0);
            r.Timezone = c.timezone;
            r.Pressure = c.pressure;
            r.External_Temperature = 20;
            r.Internal_Temperature = 25;
            r.External_Humidity = 20;
            r.Internal_Humidity = 8;
            r.Channel_Voltage = numeric::ArrayOf(c.millivolts, static_cast<std::int64_t>(context.instrument.rawFile.voltages));
            const auto row = raw_input::CheckRawRow(r, kind);

            auto solved = retrieval::SolveRow(row, context.row);
            const auto out = kind == records::InstrumentKind::Direct
                                 ? retrieval::ProcessDirectRawData(row, context.row, inPlace)
                                 : retrieval::ProcessGlobalRawData(row, context.row, inPlace);
            ASSERT_FALSE(out.error) << c.what;
            EXPECT_EQ(solved.outcome.available, out.available) << c.what;
            EXPECT_EQ(outputs::SummaryRow(solved.fields, solved.outcome.available, context.instrument),
                      outputs::SummaryRow(inPlace, out.available, context.instrument))
                << cal.SerialNumber << ", " << c.what;
            if (!out.available) continue;
            const auto columns = outputs::BatchSpectrumColumns(context.instrument);
            const auto fresh = outputs::SpectrumFileText(solved.fields, columns);
            const auto shared = outputs::SpectrumFileText(inPlace, columns);
            ASSERT_TRUE(std::holds_alternative<std::string>(fresh)) << c.what;
            ASSERT_TRUE(std::holds_alternative<std::string>(shared)) << c.what;
            EXPECT_TRUE(std::get<std::string>(fresh) == std::get<std::string>(shared)) << cal.SerialNumber << ", " << c.what;
        }
    }
}

}  // namespace
