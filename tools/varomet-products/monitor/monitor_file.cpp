/*
 * Formats the monitor's result as CSV text, one line per MonitorDay in the order given, and builds
 * the file's name. Header and rows are assembled separately, so their column order must be changed
 * together.
 */
#include "monitor/monitor_file.h"

#include <cmath>

#include <fmt/format.h>

#include "outputs/column_catalogue.h"
#include "outputs/csv_writer.h"

namespace monitor {

namespace {

// Turns a fraction into percent, so 0.00412 becomes "0.4120"; a NaN becomes an empty field.
std::string percent(double v) { return std::isfinite(v) ? fmt::format("{:.4f}", v * 100) : std::string(); }

// Pushes 2 * kWavelengths fields even without an estimate, so the later columns stay aligned with
// the header.
void appendEstimate(std::vector<std::string>& fields, const std::optional<DayEstimate>& e) {
    for (std::size_t w = 0; w < kWavelengths; ++w) fields.push_back(e ? percent(e->change[w]) : "");
    for (std::size_t w = 0; w < kWavelengths; ++w) fields.push_back(e ? percent(e->uncertainty[w]) : "");
}

std::string checkText(const MonitorDay& d) {
    // Unplaced is tested before off because MonitorSeries also sets off on every unplaced day.
    std::string text = !d.running ? "no estimate" : d.unplaced ? "unplaced" : d.off ? "off" : "within";
    if (d.beyondDeclared) text += " beyond declared";
    return text;
}

}  // namespace

std::string MonitorFileName(std::int64_t serial) { return fmt::format("calibration_monitor_SN{}.csv", serial); }

std::string MonitorFileText(const std::vector<MonitorDay>& days) {
    std::vector<std::string> header{"Date", "Clear rows"};
    for (const char* what : {"Day", "Day u", "Running", "Running u"})
        for (double nm : outputs::kSummaryAodWavelengthsNm) header.push_back(fmt::format("{} {:g} nm (%)", what, nm));
    for (const char* last : {"Clear days", "Check", "Change"}) header.push_back(last);
    std::string text;
    outputs::AppendCsvLine(text, header);
    for (const auto& d : days) {
        std::vector<std::string> fields{d.date, std::to_string(d.own ? d.own->rows : 0)};
        appendEstimate(fields, d.own);
        appendEstimate(fields, d.running);
        // In a running estimate, rows holds the number of clear days, not of summary rows.
        fields.push_back(std::to_string(d.running ? d.running->rows : 0));
        fields.push_back(checkText(d));
        fields.push_back(d.change);
        outputs::AppendCsvLine(text, fields);
    }
    return text;
}

}  // namespace monitor
