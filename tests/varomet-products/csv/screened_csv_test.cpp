// The screened CSV of a small day: its header, empty cells where quillon
// wrote -1 for "not available" (but -1 kept where it is a value), and the
// global instrument's irradiance column.
#include "csv/screened_csv.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

reading::SummaryRow summaryRow(const char* local, std::vector<double> values) {
    reading::SummaryRow row;
    row.localText = local;
    row.local = std::get<records::DateTime>(records::DateTime::Parse(local));
    row.timeZoneHours = values[0];
    row.utcSeconds = reading::UtcSeconds(row.local, row.timeZoneHours);
    row.values = {NAN};
    row.values.insert(row.values.end(), values.begin(), values.end());
    return row;
}

TEST(ScreenedCsv, MissingCellsStayEmptyAndValuesKeepTheirText) {
    products_day::DaySeries day;
    day.summary.header = {"Time stamp", "Time zone (hr)", "Elevation (deg)", "DNI (W/m2)", "AOD 500 nm", "O3 (DU)"};
    day.summary.rows = {summaryRow("2021-06-15 13:00:00", {-7, -1, -1, 0.095, 300}),
                        summaryRow("2021-06-15 13:01:00", {-7, 30, 950.5, 0.1, -1})};
    day.airMass = {NAN, 2};
    day.angstrom = {NAN, 1.234567};
    day.flags = {1, 0};
    uncertainty::RowUncertainty u = uncertainty::MissingUncertainty();
    u.aod.fill(0.00123456);
    u.angstrom = 0.0123456;
    u.irradiance = 12.3456;
    day.uncertainty = {uncertainty::MissingUncertainty(), u};
    const std::string text = csv::ScreenedCsvText(day, true);
    EXPECT_EQ(text,
              "Time (UTC),Local time,Elevation (deg),Air mass,DNI (W/m2),AOD 368 nm,AOD 412 nm,AOD 500 nm,AOD 675 nm,"
              "AOD 862 nm,AOD 1024 nm,Angstrom exponent,O3 (DU),H2O (mm),Quality flags,SE AOD 368 nm,SE AOD 412 nm,"
              "SE AOD 500 nm,SE AOD 675 nm,SE AOD 862 nm,SE AOD 1024 nm,SE Angstrom exponent,SE H2O (mm),"
              "SE DNI (W/m2)\n"
              // -1 is a value of the elevation, "not available" of DNI and ozone.
              "2021-06-15T20:00:00Z,2021-06-15 13:00:00,-1,,,,,0.095,,,,,300,,1,,,,,,,,,\n"
              "2021-06-15T20:01:00Z,2021-06-15 13:01:00,30,2.000,950.5,,,0.1,,,,1.2346,,,0,0.00123,0.00123,0.00123,"
              "0.00123,0.00123,0.00123,0.0123,,12.35\n");
}

TEST(ScreenedCsv, TheGlobalInstrumentsIrradianceIsGhi) {
    products_day::DaySeries day;
    day.summary.header = {"Time stamp", "Time zone (hr)", "Elevation (deg)", "Global irradiance (W/m2)"};
    day.summary.rows = {summaryRow("2021-06-15 13:00:00", {-7, 40, 812.25})};
    day.airMass = {NAN};
    day.angstrom = {NAN};
    day.flags = {0};
    const std::string text = csv::ScreenedCsvText(day, false);
    const std::string header = text.substr(0, text.find('\n'));
    EXPECT_NE(header.find(",Air mass,GHI (W/m2),AOD 368 nm,"), std::string::npos) << header;
    EXPECT_TRUE(header.ends_with(",SE H2O (mm),SE GHI (W/m2)")) << header;
    EXPECT_EQ(text.substr(header.size() + 1),
              "2021-06-15T20:00:00Z,2021-06-15 13:00:00,40,,812.25,,,,,,,,,,0,,,,,,,,,\n")
        << "no uncertainty rows: every standard error empty";
}

}  // namespace
