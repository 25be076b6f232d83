#include "csvReader/csv_records.h"

namespace csvReader {

namespace {

class Parser {
public:
    Parser(std::string_view content, std::string_view name) : text_(content), name_(name) {}

    std::variant<std::vector<CsvRecord>, variables::Error> Run() {
        std::vector<CsvRecord> records;
        while (pos_ < text_.size()) {
            if (atLineEnd()) {  // an empty line
                skipLineEnd();
                continue;
            }
            CsvRecord record;
            record.line = line_;
            if (auto error = readRecord(record)) return *error;
            if (!records.empty() && record.fields.size() != records.front().fields.size()) {
                return fail(record.line, "wrong number of fields (" + std::to_string(record.fields.size()) +
                                             ", header has " + std::to_string(records.front().fields.size()) + ")");
            }
            records.push_back(std::move(record));
        }
        return records;
    }

private:
    variables::Error fail(std::size_t line, const std::string& what) const {
        return variables::Error{std::string(name_) + ": line " + std::to_string(line) + ": " + what};
    }

    bool atLineEnd() const {
        return text_[pos_] == '\n' || (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n');
    }

    void skipLineEnd() {
        pos_ += text_[pos_] == '\r' ? 2 : 1;
        ++line_;
    }

    // A CR just before the end of the input ends the last line like CR LF.
    bool atFinalCr() const { return text_[pos_] == '\r' && pos_ + 1 == text_.size(); }

    variables::MaybeError readRecord(CsvRecord& record) {
        for (;;) {
            std::string field;
            if (pos_ < text_.size() && text_[pos_] == '"') {
                if (auto error = readQuoted(field)) return error;
            } else {
                while (pos_ < text_.size() && text_[pos_] != ',' && !atLineEnd() && !atFinalCr()) {
                    if (text_[pos_] == '"') return fail(line_, "bare \" in non-quoted field");
                    if (text_[pos_] == '\r') record.bare_carriage_return = true;
                    field += text_[pos_++];
                }
            }
            record.fields.push_back(std::move(field));
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size()) {
                if (atFinalCr()) {
                    ++pos_;
                } else {
                    skipLineEnd();
                }
            }
            return std::nullopt;
        }
    }

    variables::MaybeError readQuoted(std::string& field) {
        ++pos_;  // opening quote
        for (;;) {
            if (pos_ >= text_.size()) return fail(line_, "extraneous or missing \" in quoted field");
            const char c = text_[pos_];
            if (c == '"') {
                if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
                    field += '"';
                    pos_ += 2;
                    continue;
                }
                ++pos_;  // closing quote: a separator, a line end or the end must follow
                if (pos_ < text_.size() && text_[pos_] != ',' && !atLineEnd() && !atFinalCr()) {
                    return fail(line_, "extraneous or missing \" in quoted field");
                }
                return std::nullopt;
            }
            if (atLineEnd()) {
                field += '\n';
                skipLineEnd();
                continue;
            }
            field += c;
            ++pos_;
        }
    }

    std::string_view text_;
    std::string_view name_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
};

}  // namespace

std::variant<std::vector<CsvRecord>, variables::Error> ReadCsvRecords(std::string_view content,
                                                                      std::string_view name) {
    return Parser(content, name).Run();
}

}  // namespace csvReader
