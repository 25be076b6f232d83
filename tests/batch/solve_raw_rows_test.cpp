// Rows handed over in memory (the Python package's) that quillon never takes
// for readings come back as the row's error instead of a row of -1 values;
// the -1 marks of the raw reader and merely implausible readings are solved
// as a batch run solves them.
#include "batch/solve_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "support/demo_instruments.h"
#include "support/demo_reference_tables.h"

namespace {

records::RawData noonRow() {
    records::RawData r;
    r.Timestamps = records::DateTime::FromFields(2021, 6, 15, 12, 0, 0);
    r.Timezone = -7;
    r.Pressure = 83;
    r.External_Temperature = 20;
    r.Internal_Temperature = 25;
    r.External_Humidity = 20;
    r.Channel_Voltage = {600, 1200, 1700, 1800, 1800, 1200};
    return r;
}

TEST(SolveRawRows, InputsNoRawFileReadingHoldsAreTheRowsError) {
    struct Case {
        const char* what;
        std::function<void(records::RawData&)> change;
        const char* error;  // nullptr: solved
    };
    const Case cases[] = {
        {"NaN pressure", [](auto& r) { r.Pressure = NAN; }, "the pressure is nan"},
        {"zero pressure", [](auto& r) { r.Pressure = 0; }, "the pressure 0 kPa is neither"},
        {"pressure in hPa", [](auto& r) { r.Pressure = 830; }, "the pressure 830 kPa is neither"},
        {"NaN time zone", [](auto& r) { r.Timezone = NAN; }, "the time zone is nan"},
        {"time zone 20 h", [](auto& r) { r.Timezone = 20; }, "the time zone 20 h lies outside -12 to +14 h"},
        {"infinite voltage", [](auto& r) { r.Channel_Voltage[2] = INFINITY; }, "the voltage of channel 3 is inf"},
        {"NaN humidity", [](auto& r) { r.External_Humidity = NAN; }, "the ambient humidity is nan"},
        {"a usable row", [](auto&) {}, nullptr},
        {"the reader's -1 marks", [](auto& r) { r.Pressure = r.External_Temperature = r.Internal_Temperature = -1; },
         nullptr},
        {"a voltage of 1e308 mV", [](auto& r) { r.Channel_Voltage[0] = 1e308; }, nullptr},
    };
    const testsupport::DemoRowContext context(testsupport::DirectCalibration(), testsupport::kGolden);
    std::vector<records::RawData> rows;
    for (const auto& c : cases) {
        rows.push_back(noonRow());
        c.change(rows.back());
    }
    const auto results = batch::SolveRawRows(rows, context.row, 2);
    ASSERT_EQ(results.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& c = cases[i];
        const auto& outcome = results[i].outcome;
        if (c.error == nullptr) {
            EXPECT_FALSE(outcome.error) << c.what << ": " << outcome.error->text;
            continue;
        }
        ASSERT_TRUE(outcome.error) << c.what;
        EXPECT_EQ(outcome.error->text.rfind(c.error, 0), 0u) << c.what << ": " << outcome.error->text;
        EXPECT_FALSE(outcome.available) << c.what;
    }
    EXPECT_TRUE(results[7].outcome.available) << "the usable row";
    // Beyond the logger's range: implausible, as in a raw file, so no plausible-looking spectrum.
    EXPECT_FALSE(results[9].outcome.available);
    EXPECT_EQ(results[9].fields.Irr_4000, -1);
}

}  // namespace
