// Comma-separated records by the usual rules: a field may be enclosed in
// double quotes and then hold commas, line breaks and doubled quotes; a quote
// inside an unquoted field is an error; lines end in LF or CR LF (CR LF inside
// a quoted field reads as LF); empty lines are skipped; fields are not
// trimmed. The first record fixes the number of fields of every other one.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "variables/error.h"

namespace csvReader {

struct CsvRecord {
    std::size_t line = 0;  // line of the file where the record starts, from 1
    std::vector<std::string> fields;
    // An unquoted field holds a carriage return that ends no line: the sign of
    // a file whose lines end in CR alone, which reads as one long record.
    bool bare_carriage_return = false;
};

// Splits content into records. Failures read "<name>: line <n>: <what>".
std::variant<std::vector<CsvRecord>, variables::Error> ReadCsvRecords(std::string_view content,
                                                                      std::string_view name);

}  // namespace csvReader
