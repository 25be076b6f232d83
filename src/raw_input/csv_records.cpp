/*
 * Splits comma-separated text into records, from a file or from memory, with quoted fields that
 * may span lines. The parsing looks at its input through peek, which refills the buffer when
 * needed, so it works alike for both sources. Next skips empty lines, lets readRecord collect the
 * fields and holds each record to the field count of the first. An error is kept and stops further
 * records, so after Next returns false the caller must check error() to tell a failure from the
 * end.
 */
#include "raw_input/csv_records.h"

#include <cerrno>

namespace raw_input {

namespace {

// Input is read from a file in blocks of this size.
constexpr std::size_t kBlockSize = 1 << 16;

}  // namespace

CsvRecordReader::CsvRecordReader(std::FILE* file, std::string_view name) : file_(file), name_(name) {}

// With end_ set from the start, peek does not try to read a file.
CsvRecordReader::CsvRecordReader(std::string_view content, std::string_view name)
    : name_(name), text_(content), end_(true) {}

// Returns the byte k places ahead as 0 to 255, or -1 past the end of the input. The unsigned cast
// keeps a byte 0xFF apart from that -1.
int CsvRecordReader::peek(std::size_t k) {
    if (pos_ + k >= text_.size() && !end_) {
        // Keep the unread rest and append the next block after it.
        block_.erase(0, pos_);
        pos_ = 0;
        // Reads until byte k is there, so a CR that ends one block is still seen together with the
        // LF that starts the next.
        while (block_.size() <= k && !end_) {
            const std::size_t had = block_.size();
            block_.resize(had + kBlockSize);
            errno = 0;
            const std::size_t n = std::fread(block_.data() + had, 1, kBlockSize, file_);
            block_.resize(had + n);
            // A short read means the end or a failure. Both set end_, so callers see -1 once the
            // bytes already read are used up; only error_ tells them apart.
            if (n < kBlockSize) {
                end_ = true;
                if (std::ferror(file_)) error_ = records::OsError("read", name_, errno);
            }
        }
        text_ = block_;
    }
    return pos_ + k < text_.size() ? static_cast<unsigned char>(text_[pos_ + k]) : -1;
}

bool CsvRecordReader::atLineEnd() { return peek(0) == '\n' || (peek(0) == '\r' && peek(1) == '\n'); }

// A CR just before the end of the input ends the last line like CR LF.
bool CsvRecordReader::atFinalCr() { return peek(0) == '\r' && peek(1) == -1; }

// Valid only at a line end: a CR is taken to be followed by LF, and any other byte counts as one
// LF.
void CsvRecordReader::skipLineEnd() {
    advance(peek(0) == '\r' ? 2 : 1);
    ++line_;
}

records::Error CsvRecordReader::fail(std::size_t line, const std::string& what) const {
    return records::Error{name_ + ": line " + std::to_string(line) + ": " + what};
}

bool CsvRecordReader::Next(CsvRecord& record) {
    if (error_) return false;
    while (peek(0) != -1 && atLineEnd()) skipLineEnd();  // empty lines
    if (peek(0) == -1) return false;                       // the end, or a failed read (error_ set)
    // Taken after the empty lines and before parsing, so it names the record's first line even
    // when a quoted field spans several.
    record.line = line_;
    record.fields.clear();
    record.bare_carriage_return = false;
    if (auto error = readRecord(record)) {
        error_ = std::move(error);
        return false;
    }
    // To readRecord a failed read looks like the end of the input; this check drops the record it
    // may have cut short.
    if (error_) return false;
    // Zero means that no record has been read yet. It cannot come from a header, since readRecord
    // adds at least one field.
    if (headerFields_ == 0) {
        headerFields_ = record.fields.size();
    } else if (record.fields.size() != headerFields_) {
        error_ = fail(record.line, "wrong number of fields (" + std::to_string(record.fields.size()) +
                                       ", header has " + std::to_string(headerFields_) + ")");
        return false;
    }
    return true;
}

records::MaybeError CsvRecordReader::readRecord(CsvRecord& record) {
    for (;;) {
        std::string field;
        if (peek(0) == '"') {
            if (auto error = readQuoted(field)) return error;
        } else {
            for (int c; (c = peek(0)) != -1 && c != ',' && !atLineEnd() && !atFinalCr();) {
                if (c == '"') return fail(line_, "bare \" in non-quoted field");
                if (c == '\r') record.bare_carriage_return = true;
                field += static_cast<char>(c);
                advance(1);
            }
        }
        record.fields.push_back(std::move(field));
        // After a comma another field always follows, so "a,b," gives three fields, the last one
        // empty.
        if (peek(0) == ',') {
            advance(1);
            continue;
        }
        if (peek(0) != -1) {
            // A final CR is a single byte, whereas skipLineEnd would step over two.
            if (atFinalCr()) {
                advance(1);
            } else {
                skipLineEnd();
            }
        }
        return std::nullopt;
    }
}

// A doubled quote stands for one, so "a""b" in quotes yields a"b. A missing closing quote is
// reported at the line where the input ends, not where the field began.
records::MaybeError CsvRecordReader::readQuoted(std::string& field) {
    advance(1);  // opening quote
    for (;;) {
        const int c = peek(0);
        if (c == -1) return fail(line_, "extraneous or missing \" in quoted field");
        if (c == '"') {
            if (peek(1) == '"') {
                field += '"';
                advance(2);
                continue;
            }
            advance(1);  // closing quote: a separator, a line end or the end must follow
            if (peek(0) != -1 && peek(0) != ',' && !atLineEnd() && !atFinalCr()) {
                return fail(line_, "extraneous or missing \" in quoted field");
            }
            return std::nullopt;
        }
        // CR LF inside quotes is stored as a plain LF, and skipLineEnd keeps the line count right
        // for later messages.
        if (atLineEnd()) {
            field += '\n';
            skipLineEnd();
            continue;
        }
        field += static_cast<char>(c);
        advance(1);
    }
}

// The header is the first element of the result. An error anywhere discards the records read
// before it.
std::variant<std::vector<CsvRecord>, records::Error> ReadCsvRecords(std::string_view content,
                                                                      std::string_view name) {
    CsvRecordReader reader(content, name);
    std::vector<CsvRecord> records;
    for (CsvRecord record; reader.Next(record);) records.push_back(record);
    if (reader.error()) return *reader.error();
    return records;
}

}  // namespace raw_input
