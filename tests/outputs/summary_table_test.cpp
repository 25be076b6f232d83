/*
 * Checks the header and the data rows of the summary table as lists of formatted strings, for
 * direct and global instruments. A helper fills one direct record; the direct tests change a few
 * of its fields, pass it on with the spectrum flag and an instrument looked up by serial number,
 * and compare the result by position. The ozone and water tests look at the derived numbers before
 * formatting, so they can compare doubles exactly. Headers and rows are checked apart from each
 * other, so a new column has to go to the same position in both and in both sets of expectations.
 */
#include "outputs/summary_table.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using instrument::DescribeInstrument;

using outputs::CsvRow;
using outputs::SummaryHeader;
using outputs::SummaryRow;

// A direct row with a spectrum: AOD spectrum value i is i / 1000.
records::ProcessedData directRow() {
    records::ProcessedData row;
    row.Timestamp = records::DateTime::FromFields(2021, 3, 5, 9, 4, 3);
    row.Timezone = -7;
    row.Elevation = 30;
    row.Azimuth = 123.4567;
    row.External_Temperature = 21.456;
    row.Pressure = 84.123;
    row.Internal_Temperature = 30.5;
    row.External_Humidity = 12.34;
    row.Internal_Humidity = 99;  // not a column of the direct summary
    row.Irr_4000 = 950.125;
    row.O3 = 0.2834;
    row.H2o = 0.85;
    // Entry i belongs to the wavelength 280 + i nm: the 500 nm column takes entry 220 and prints
    // 2.200E-01, the 675 nm column takes entry 395. The 3721 entries therefore reach from 280 to
    // 4000 nm.
    row.Aod_spectrum.resize(3721);
    for (std::size_t i = 0; i < row.Aod_spectrum.size(); ++i) row.Aod_spectrum[i] = i / 1000.0;
    row.Channel_Current = {1.2344, 2, 3, 4, 5, 6};
    return row;
}

TEST(SummaryTable, HeadersByInstrument) {
    const CsvRow direct = SummaryHeader(DescribeInstrument(107));
    ASSERT_EQ(direct.size(), 23u);
    EXPECT_EQ(direct[0], "Time stamp");
    EXPECT_EQ(direct[4], "Ambient temperature (C)");
    EXPECT_EQ(direct[8], "DNI (W/m2)");
    EXPECT_EQ(direct[13], "AOD 500 nm");
    EXPECT_EQ(direct[14], "AOD 675 nm");
    EXPECT_EQ(direct[22], "I6 (uA)");

    const CsvRow sn145 = SummaryHeader(DescribeInstrument(145));
    ASSERT_EQ(sn145.size(), 24u);
    EXPECT_EQ(sn145[4], "Air mass");
    // Apart from the inserted air mass the two layouts must agree, so the columns after it are
    // compared with an offset of one.
    EXPECT_EQ(CsvRow(sn145.begin() + 5, sn145.end()), CsvRow(direct.begin() + 4, direct.end()));

    const CsvRow global = SummaryHeader(DescribeInstrument(1021));
    ASSERT_EQ(global.size(), 19u);
    EXPECT_EQ(global[6], "Ambient humidity (%)");
    EXPECT_EQ(global[9], "Global irradiance (W/m2)");
    EXPECT_EQ(global[18], "I9 (nA)");
}

TEST(SummaryTable, DirectRowWithSpectrum) {
    // Each column has its own precision and some are scaled: ozone 0.2834 becomes 283.4 and prints
    // as 283, water 0.85 becomes 8.50. The irradiance 950.125 is exactly representable, a true
    // tie, and goes to the even digit, 950.12.
    EXPECT_EQ(SummaryRow(directRow(), true, DescribeInstrument(107)),
              (CsvRow{"2021-03-05 09:04:03", "-7.0", "30.000", "123.457", "21.46", "84.12", "30.50", "12.3",
                      "950.12", "283", "8.50", "8.800E-02", "1.320E-01", "2.200E-01", "3.950E-01", "5.820E-01",
                      "7.440E-01", "1.234", "2.000", "3.000", "4.000", "5.000", "6.000"}));
}

TEST(SummaryTable, DirectRowWithoutSpectrum) {
    auto row = directRow();
    row.Irr_4000 = -1;
    row.O3 = -1;
    row.H2o = -1;
    row.Channel_Current.assign(6, -1);
    // The record still holds its spectrum, so the flag alone must turn the six AOD columns into
    // -1. Ozone and water at -1 stay unscaled; otherwise they would print as -1000 and -10.00.
    const CsvRow fields = SummaryRow(row, false, DescribeInstrument(107));
    ASSERT_EQ(fields.size(), 23u);
    EXPECT_EQ(CsvRow(fields.begin() + 8, fields.begin() + 17),
              (CsvRow{"-1.00", "-1", "-1.00", "-1.000E+00", "-1.000E+00", "-1.000E+00", "-1.000E+00", "-1.000E+00",
                      "-1.000E+00"}));
    EXPECT_EQ(fields[22], "-1.000");
}

TEST(SummaryTable, YearWithoutZeroFillOtherFieldsTwoDigits) {
    auto row = directRow();
    row.Timestamp = records::DateTime::FromFields(987, 1, 2, 3, 4, 5);
    // The year is printed without padding, so the time stamp is one character shorter here than
    // for a four-digit year.
    EXPECT_EQ(SummaryRow(row, true, DescribeInstrument(107))[0], "987-01-02 03:04:05");
}

TEST(SummaryTable, Serial145AddsTheAirMassAfterTheAzimuth) {
    const CsvRow fields = SummaryRow(directRow(), true, DescribeInstrument(145));
    ASSERT_EQ(fields.size(), 24u);
    EXPECT_EQ(fields[4], "2.000");  // 1 / sin(30 deg)
    const CsvRow plain = SummaryRow(directRow(), true, DescribeInstrument(107));
    EXPECT_EQ(CsvRow(fields.begin() + 5, fields.end()), CsvRow(plain.begin() + 4, plain.end()));
}

// The summary multiplies the ozone by the factor the retrieval found for the
// row (retrieval/ozone_correction.h), for the instrument that has one only
// and never the -1 of "no value".
TEST(SummaryTable, OzoneOfSerial119TakesTheRowsCorrectionWhenAvailable) {
    struct Case { double factor; double o3; };
    const Case cases[] = {{1, 0.3}, {0.93779, 0.3}, {0.97, 0.2834}, {0.93779, -1}};
    for (const auto& c : cases) {
        auto row = directRow();
        row.O3 = c.o3;
        row.Ozone_correction = c.factor;
        const auto v = outputs::DeriveDirectSummaryValues(row, true, DescribeInstrument(119));
        // The expected value repeats the order of the multiplications, first 1000 and then the
        // factor, because the comparison is exact: 0.3 gives 300 and with 0.93779 about 281.337.
        const double du = c.o3 == -1 ? -1 : 1000 * c.o3;
        EXPECT_EQ(v.o3, c.o3 == -1 ? -1 : c.factor * du) << c.factor << " " << c.o3;
        // Other serial numbers are never corrected.
        EXPECT_EQ(outputs::DeriveDirectSummaryValues(row, true, DescribeInstrument(107)).o3, du);
    }
}

TEST(SummaryTable, OnlyExactMinusOneMeansNoOzoneOrWater) {
    auto row = directRow();
    // A value next to -1 is still scaled, here to about -1000.0001, so the marker has to be
    // compared exactly and without a tolerance.
    row.O3 = -1.0000001;
    row.H2o = -1;
    const auto v = outputs::DeriveDirectSummaryValues(row, true, DescribeInstrument(107));
    EXPECT_EQ(v.o3, 1000 * -1.0000001);
    EXPECT_EQ(v.h2o, -1);
    row.O3 = -1;
    row.H2o = -1.0000001;
    const auto w = outputs::DeriveDirectSummaryValues(row, true, DescribeInstrument(107));
    EXPECT_EQ(w.o3, -1);
    EXPECT_EQ(w.h2o, 10 * -1.0000001);
}

TEST(SummaryTable, GlobalRowsHaveNineCurrentsAndSevenChannelInstrumentsFillWithMinusOne) {
    records::ProcessedData row;
    row.Timestamp = records::DateTime::FromFields(2022, 12, 31, 23, 59, 59);
    row.Timezone = 1;
    row.Elevation = -1;
    row.Azimuth = -1;
    row.External_Temperature = 5;
    row.Pressure = 100;
    row.External_Humidity = 80.05;
    row.Internal_Temperature = 20;
    row.Internal_Humidity = 10.25;
    row.Irr_4000 = 400.005;
    row.Channel_Current = {1, 2, 3, 4, 5, 6, 7, 8, 9.1234567};
    // The global layout puts the ambient humidity before the inside temperature and adds the
    // inside humidity, unlike the direct one. Currents carry six decimals. The 10.25 is an exact
    // tie and prints as 10.2.
    EXPECT_EQ(SummaryRow(row, true, DescribeInstrument(1021)),
              (CsvRow{"2022-12-31 23:59:59", "1.0", "-1.000", "-1.000", "5.00", "100.00", "80.0", "20.00", "10.2",
                      "400.00", "1.000000", "2.000000", "3.000000", "4.000000", "5.000000", "6.000000", "7.000000",
                      "8.000000", "9.123457"}));

    // With seven currents the row keeps its 19 columns, ten leading ones and nine currents, so
    // positions 17 and 18 are filled.
    row.Channel_Current.resize(7);
    const CsvRow seven = SummaryRow(row, true, DescribeInstrument(1005));
    ASSERT_EQ(seven.size(), 19u);
    EXPECT_EQ(seven[16], "7.000000");
    EXPECT_EQ(seven[17], "-1.000000");
    EXPECT_EQ(seven[18], "-1.000000");
}

}  // namespace
