// Comma-separated text as the result files use it: a comma between fields, a
// line feed after every line, and double quotes only around a field that
// holds a comma, a double quote or a line break or begins with a blank
// (inner quotes doubled).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace outputs {

using CsvRow = std::vector<std::string>;

// Appends one field, quoted when the rule above asks for it.
void AppendCsvField(std::string& out, std::string_view field);

// Appends the fields joined by commas and a line feed.
void AppendCsvLine(std::string& out, const CsvRow& fields);

// All rows, one line each.
std::string CsvText(const std::vector<CsvRow>& rows);

}  // namespace outputs
