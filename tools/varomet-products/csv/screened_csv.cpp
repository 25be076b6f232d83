#include "csv/screened_csv.h"

#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "reading/column_metadata.h"

namespace csv {

namespace {

std::string cell(double v) { return std::isfinite(v) ? fmt::format("{}", v) : ""; }

// A standard uncertainty to the given significant digits.
std::string cell(double v, int digits) { return std::isfinite(v) ? fmt::format("{:.{}g}", v, digits) : ""; }

// The standard-error columns (uncertainty/uncertainty_budget.h), after the
// last column: their header cells and one row's cells, each preceded by a
// comma (empty cells where the value is missing or the instrument does not
// retrieve it).
std::string uncertaintyHeader(bool direct) {
    std::string text;
    for (double nm : screening::kAodWavelengths) text += fmt::format(",SE AOD {} nm", nm);
    text += ",SE Angstrom exponent,SE H2O (mm)";
    text += direct ? ",SE DNI (W/m2)" : ",SE GHI (W/m2)";
    return text;
}

std::string uncertaintyCells(const uncertainty::RowUncertainty& u) {
    std::string text;
    for (double v : u.aod) text += "," + cell(v, 3);
    text += "," + cell(u.angstrom, 3) + "," + cell(u.waterMm, 3) + "," + cell(u.irradiance, 4);
    return text;
}

}  // namespace

std::string ScreenedCsvText(const products_day::DaySeries& day, bool direct) {
    const auto& s = day.summary;
    const std::string irradiance = direct ? "DNI (W/m2)" : "Global irradiance (W/m2)";
    const std::vector<std::string> aods{"AOD 368 nm", "AOD 412 nm", "AOD 500 nm",
                                        "AOD 675 nm", "AOD 862 nm", "AOD 1024 nm"};
    std::string text =
        fmt::format("Time (UTC),Local time,Elevation (deg),Air mass,{},", direct ? "DNI (W/m2)" : "GHI (W/m2)");
    for (const auto& a : aods) text += a + ",";
    text += "Angstrom exponent,O3 (DU),H2O (mm),Quality flags" + uncertaintyHeader(direct) + "\n";

    // A summary column's value, missing when the column is absent or holds
    // quillon's -1 for "not available".
    auto value = [&](const reading::SummaryRow& row, const std::string& header) {
        const std::size_t c = s.Column(header);
        if (c >= row.values.size()) return double(NAN);
        const double v = row.values[c];
        return reading::SummaryColumnMetadata(header).minusOneIsMissing && v == -1 ? double(NAN) : v;
    };
    for (std::size_t i = 0; i < s.rows.size(); ++i) {
        const auto& row = s.rows[i];
        text += reading::IsoUtc(row.utcSeconds) + "," + row.localText + "," + cell(value(row, "Elevation (deg)")) + ",";
        text += (std::isfinite(day.airMass[i]) ? fmt::format("{:.3f}", day.airMass[i]) : "") + ",";
        text += cell(value(row, irradiance)) + ",";
        for (const auto& a : aods) text += cell(value(row, a)) + ",";
        text += (std::isfinite(day.angstrom[i]) ? fmt::format("{:.4f}", day.angstrom[i]) : "") + ",";
        text += cell(value(row, "O3 (DU)")) + "," + cell(value(row, "H2O (mm)")) + ",";
        text += std::to_string(day.flags[i]);
        text += (i < day.uncertainty.size() ? uncertaintyCells(day.uncertainty[i]) : uncertaintyCells(uncertainty::MissingUncertainty())) + "\n";
    }
    return text;
}

}  // namespace csv
