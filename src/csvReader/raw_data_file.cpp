#include "csvReader/raw_data_file.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "csvReader/csv_records.h"
#include "csvReader/decimal_number.h"
#include "spectrumGenerator/raw_validation.h"

namespace csvReader {

namespace {

// One raw data layout: the fields it reads, in reading order, and where each goes.
struct Layout {
    const char* kind;          // for messages
    std::size_t fields;        // fields the layout reads (more are ignored)
    std::size_t channels;      // channel voltages, the layout's last fields
    bool dateReaderMessage;    // report a bad timestamp with the date reader's text
    std::array<double variables::RawData::*, 6> housekeeping;  // fields 1.. in reading order
    std::array<std::size_t, 6> housekeepingColumn;
    std::size_t housekeepingCount;
};

const Layout kDirect{"direct",
                     12,
                     6,
                     true,
                     {&variables::RawData::Timezone, &variables::RawData::Pressure,
                      &variables::RawData::External_Temperature, &variables::RawData::Internal_Temperature,
                      &variables::RawData::External_Humidity, nullptr},
                     {1, 3, 2, 4, 5, 0},
                     5};

const Layout kGlobal{"global",
                     16,
                     9,
                     false,
                     {&variables::RawData::Timezone, &variables::RawData::External_Temperature,
                      &variables::RawData::Pressure, &variables::RawData::External_Humidity,
                      &variables::RawData::Internal_Temperature, &variables::RawData::Internal_Humidity},
                     {1, 2, 3, 4, 5, 6},
                     6};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The text of a field as quoted in a message, cut short when long.
std::string quotedText(std::string_view text) {
    constexpr std::size_t kMaxQuoted = 64;
    std::string out = "\"";
    out += text.substr(0, kMaxQuoted);
    if (text.size() > kMaxQuoted) out += "...";
    return out + "\"";
}

std::variant<std::string, variables::Error> readWholeFile(const std::string& filename,
                                                         variables::FileIdentity& identity) {
    errno = 0;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(filename.c_str(), "rb"), &std::fclose);
    if (!file) return variables::OsError("open", filename, errno);
    const auto opened = variables::IdentityOf(::fileno(file.get()));
    if (!opened) return variables::OsError("examine", filename, errno);
    identity = *opened;
    std::string content;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) content.append(buffer, n);
    if (std::ferror(file.get())) return variables::OsError("read", filename, errno);
    return content;
}

RawRows readRawDataFile(const std::string& filename, const Layout& layout) {
    RawRows result;
    auto content = readWholeFile(filename, result.identity);
    if (auto* error = std::get_if<variables::Error>(&content)) {
        result.error = *error;
        return result;
    }
    auto parsed = ReadCsvRecords(std::get<std::string>(content), filename);
    if (auto* error = std::get_if<variables::Error>(&parsed)) {
        result.error = *error;
        return result;
    }
    auto& records = std::get<std::vector<CsvRecord>>(parsed);
    if (records.empty()) {
        result.error = variables::Error{filename + ": end of input: the file is empty"};
        return result;
    }
    // Lines that end in CR alone read as one header line: refused, so that no
    // file is taken for a header-only file and archived with its rows unread.
    if (records.front().bare_carriage_return) {
        result.error = variables::Error{filename + ": line " + std::to_string(records.front().line) +
                                        ": the header holds a carriage return that ends no line; lines must end "
                                        "in LF or CR LF, so no row of the file was read"};
        return result;
    }
    // Every record has the header's field count, so a header that is long
    // enough makes every row long enough.
    if (records.front().fields.size() < layout.fields) {
        result.error = variables::Error{filename + ": line " + std::to_string(records.front().line) + ": " +
                                        std::to_string(records.front().fields.size()) + " fields, a " + layout.kind +
                                        " raw data file needs at least " + std::to_string(layout.fields)};
        return result;
    }

    result.rows.resize(records.size() - 1);
    for (std::size_t r = 1; r < records.size(); ++r) {
        CsvRecord& record = records[r];
        variables::RawData& row = result.rows[r - 1];
        auto where = [&](std::size_t column) {
            return filename + ": line " + std::to_string(record.line) + ": field " + std::to_string(column + 1) + ": ";
        };

        auto stamp = variables::DateTime::Parse(record.fields[0]);
        if (auto* error = std::get_if<variables::Error>(&stamp)) {
            result.error = variables::Error{
                where(0) + (layout.dateReaderMessage ? error->text : std::string("Date is not in the right format."))};
            return result;
        }
        row.Timestamps = std::get<variables::DateTime>(stamp);

        // A blank field is a value that is not available.
        for (std::size_t column = 1; column < layout.fields; ++column) {
            if (trimmed(record.fields[column]).empty()) record.fields[column] = "-1";
        }
        auto number = [&](std::size_t column, double& out) -> bool {
            const auto value = ParseDecimal(trimmed(record.fields[column]));
            if (!value) {
                result.error = variables::Error{where(column) + "cannot read " + quotedText(record.fields[column]) +
                                                " as a decimal number"};
                return false;
            }
            out = *value;
            return true;
        };
        for (std::size_t k = 0; k < layout.housekeepingCount; ++k) {
            if (!number(layout.housekeepingColumn[k], row.*layout.housekeeping[k])) return result;
        }
        row.Channel_Voltage.assign(layout.channels, 0);
        const std::size_t firstChannel = layout.fields - layout.channels;
        for (std::size_t c = 0; c < layout.channels; ++c) {
            if (!number(firstChannel + c, row.Channel_Voltage[c])) return result;
        }
        spectrumGenerator::RawDataValidation(row);
    }
    return result;
}

}  // namespace

RawRows ReadCSVfile(const std::string& filename) { return readRawDataFile(filename, kDirect); }

RawRows ReadCSVGfile(const std::string& filename) { return readRawDataFile(filename, kGlobal); }

}  // namespace csvReader
