/*
 * Builds CSV text by appending to one string: CsvText passes rows to AppendCsvLine, which passes
 * fields to AppendCsvField, the one place that decides on quotes.
 */
#include "outputs/csv_writer.h"

namespace outputs {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

bool needsQuotes(std::string_view field) {
    // Must come first, since front() needs a character.
    if (field.empty()) return false;
    if (isBlank(field.front())) return true;
    return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

void AppendCsvField(std::string& out, std::string_view field) {
    if (!needsQuotes(field)) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        // Doubles an inner quote: a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void AppendCsvLine(std::string& out, const CsvRow& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // An empty row still gives its line feed.
        if (i > 0) out += ',';
        AppendCsvField(out, fields[i]);
    }
    out += '\n';
}

std::string CsvText(const std::vector<CsvRow>& rows) {
    std::string out;
    for (const auto& row : rows) AppendCsvLine(out, row);
    return out;
}

}  // namespace outputs
