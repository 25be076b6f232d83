// Comma-separated records by the usual rules: a field may be enclosed in
// double quotes and then hold commas, line breaks and doubled quotes; a quote
// inside an unquoted field is an error; lines end in LF or CR LF (CR LF inside
// a quoted field reads as LF); empty lines are skipped; fields are not
// trimmed. The first record fixes the number of fields of every other one.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "records/error.h"

namespace raw_input {

struct CsvRecord {
    std::size_t line = 0;  // line of the file where the record starts, from 1
    std::vector<std::string> fields;
    // An unquoted field holds a carriage return that ends no line: the sign of
    // a file whose lines end in CR alone, which reads as one long record.
    bool bare_carriage_return = false;
};

// Reads records one at a time from an open file (or from text in memory),
// holding only a block of the input and the record being read, so a file of
// any length is read in constant memory. Failures read "<name>: line <n>: <what>".
class CsvRecordReader {
public:
    // Reads from file, which stays open and owned by the caller.
    CsvRecordReader(std::FILE* file, std::string_view name);
    // Reads from content, which must outlive the reader.
    CsvRecordReader(std::string_view content, std::string_view name);

    // Fills record with the next record and returns true; returns false at the
    // end of the input and after a failure, which error() then holds.
    bool Next(CsvRecord& record);
    const records::MaybeError& error() const { return error_; }

private:
    // The character k places ahead, or -1 past the end of the input.
    int peek(std::size_t k);
    void advance(std::size_t n) { pos_ += n; }
    bool atLineEnd();
    bool atFinalCr();
    void skipLineEnd();
    records::MaybeError readRecord(CsvRecord& record);
    records::MaybeError readQuoted(std::string& field);
    records::Error fail(std::size_t line, const std::string& what) const;

    std::FILE* file_ = nullptr;
    std::string name_;
    std::string block_;           // input read from file_, from position base of the input
    std::string_view text_;       // the input held: block_, or the whole content
    std::size_t pos_ = 0;         // next character, within text_
    bool end_ = false;            // nothing more to read from file_
    std::size_t line_ = 1;
    std::size_t headerFields_ = 0;  // fields of the first record, 0 before it
    records::MaybeError error_;
};

// All records of content. Failures read "<name>: line <n>: <what>".
std::variant<std::vector<CsvRecord>, records::Error> ReadCsvRecords(std::string_view content,
                                                                      std::string_view name);

}  // namespace raw_input
