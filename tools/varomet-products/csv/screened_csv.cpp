#include "csv/screened_csv.h"

#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "outputs/column_catalogue.h"

namespace csv {

namespace {

std::string cell(double v) { return std::isfinite(v) ? fmt::format("{}", v) : ""; }

// A standard uncertainty to the given significant digits.
std::string cell(double v, int digits) { return std::isfinite(v) ? fmt::format("{:.{}g}", v, digits) : ""; }

// The screened CSV's names of the irradiance: "DNI (W/m2)" as the summary's
// column, "GHI (W/m2)" for the global instrument's.
std::string irradianceHeader(bool direct) {
    return direct ? std::string(outputs::Entry(outputs::Column::Dni).header) : "GHI (W/m2)";
}

// The standard-error columns (uncertainty/uncertainty_budget.h), after the
// last column: their header cells and one row's cells, each preceded by a
// comma (empty cells where the value is missing or the instrument does not
// retrieve it).
std::string uncertaintyHeader(bool direct) {
    std::string text;
    for (std::size_t k = 0; k < outputs::kSummaryAodWavelengthsNm.size(); ++k)
        text += fmt::format(",SE {}", outputs::Entry(outputs::AodColumn(k)).header);
    text += fmt::format(",SE Angstrom exponent,SE {},SE {}", outputs::Entry(outputs::Column::Water).header,
                        irradianceHeader(direct));
    return text;
}

std::string uncertaintyCells(const uncertainty::RowUncertainty& u) {
    std::string text;
    for (double v : u.aod) text += "," + cell(v, 3);
    text += "," + cell(u.angstrom, 3) + "," + cell(u.waterMm, 3) + "," + cell(u.irradiance, 4);
    return text;
}

std::string headerLine(bool direct) {
    using outputs::Column;
    using outputs::Entry;
    std::string text = fmt::format("Time (UTC),Local time,{},{},{},", Entry(Column::Elevation).header,
                                   Entry(Column::AirMass).header, irradianceHeader(direct));
    for (std::size_t k = 0; k < outputs::kSummaryAodWavelengthsNm.size(); ++k)
        text += fmt::format("{},", Entry(outputs::AodColumn(k)).header);
    text += fmt::format("Angstrom exponent,{},{},Quality flags", Entry(Column::Ozone).header,
                        Entry(Column::Water).header);
    return text + uncertaintyHeader(direct) + "\n";
}

}  // namespace

std::string ScreenedCsvText(const products_day::DaySeries& day, bool direct) {
    using outputs::Column;
    const auto& s = day.summary;
    std::string text = headerLine(direct);
    // A summary column's value, missing when the column is absent or holds
    // quillon's -1 for "not available".
    auto value = [&](const reading::SummaryRow& row, Column column) {
        const std::size_t c = s.Column(column);
        if (c >= row.values.size()) return double(NAN);
        const double v = row.values[c];
        return outputs::Entry(column).minusOne == outputs::MinusOne::NotAvailable && v == -1 ? double(NAN) : v;
    };
    for (std::size_t i = 0; i < s.rows.size(); ++i) {
        const auto& row = s.rows[i];
        text += reading::IsoUtc(row.utcSeconds) + "," + row.localText + "," + cell(value(row, Column::Elevation)) + ",";
        text += (std::isfinite(day.airMass[i]) ? fmt::format("{:.3f}", day.airMass[i]) : "") + ",";
        text += cell(value(row, direct ? Column::Dni : Column::Ghi)) + ",";
        for (std::size_t k = 0; k < outputs::kSummaryAodWavelengthsNm.size(); ++k)
            text += cell(value(row, outputs::AodColumn(k))) + ",";
        text += (std::isfinite(day.angstrom[i]) ? fmt::format("{:.4f}", day.angstrom[i]) : "") + ",";
        text += cell(value(row, Column::Ozone)) + "," + cell(value(row, Column::Water)) + ",";
        text += std::to_string(day.flags[i]);
        text += uncertaintyCells(i < day.uncertainty.size() ? day.uncertainty[i] : uncertainty::MissingUncertainty());
        text += "\n";
    }
    return text;
}

}  // namespace csv
