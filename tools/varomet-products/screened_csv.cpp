/*
 * Writes a day's series as CSV text, one line per summary row. Measured values are looked up by
 * header, while air mass, exponent and flags are taken at the same row index from vectors that
 * must be at least as long as the rows. The heading and the row loop each spell out the column
 * order, so they have to change together.
 */
#include "screened_csv.h"

#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "column_metadata.h"
#include "uncertainty_outputs.h"

namespace products {

namespace {

// NaN and infinity become an empty cell; "{}" prints the shortest digits that read back as the
// same double.
std::string cell(double v) { return std::isfinite(v) ? fmt::format("{}", v) : ""; }

}  // namespace

std::string ScreenedCsvText(const DaySeries& day, bool direct) {
    const auto& s = day.summary;
    const std::string irradiance = direct ? "DNI (W/m2)" : "Global irradiance (W/m2)";
    const std::vector<std::string> aods{"AOD 368 nm", "AOD 412 nm", "AOD 500 nm",
                                        "AOD 675 nm", "AOD 862 nm", "AOD 1024 nm"};
    std::string text =
        fmt::format("Time (UTC),Local time,Elevation (deg),Air mass,{},", direct ? "DNI (W/m2)" : "GHI (W/m2)");
    for (const auto& a : aods) text += a + ",";
    text += "Angstrom exponent,O3 (DU),H2O (mm),Quality flags" + UncertaintyCsvHeader(direct) + "\n";

    // A summary column's value, missing when the column is absent or holds
    // quillon's -1 for "not available".
    auto value = [&](const SummaryRow& row, const std::string& header) {
        const std::size_t c = s.Column(header);
        // The bound also covers a row with fewer values than the header.
        if (c >= row.values.size()) return double(NAN);
        const double v = row.values[c];
        return SummaryColumnMetadata(header).minusOneIsMissing && v == -1 ? double(NAN) : v;
    };
    for (std::size_t i = 0; i < s.rows.size(); ++i) {
        const auto& row = s.rows[i];
        text += IsoUtc(row.utcSeconds) + "," + row.localText + "," + cell(value(row, "Elevation (deg)")) + ",";
        text += (std::isfinite(day.airMass[i]) ? fmt::format("{:.3f}", day.airMass[i]) : "") + ",";
        text += cell(value(row, irradiance)) + ",";
        for (const auto& a : aods) text += cell(value(row, a)) + ",";
        text += (std::isfinite(day.angstrom[i]) ? fmt::format("{:.4f}", day.angstrom[i]) : "") + ",";
        text += cell(value(row, "O3 (DU)")) + "," + cell(value(row, "H2O (mm)")) + ",";
        text += std::to_string(day.flags[i]);
        // Rows past the end of the uncertainty vector still get its cells, marked missing, to keep
        // the line as wide as the heading.
        text += (i < day.uncertainty.size() ? UncertaintyCsvCells(day.uncertainty[i]) : UncertaintyCsvCells(MissingUncertainty())) + "\n";
    }
    return text;
}

}  // namespace products
