#include "raw_input/raw_data_file.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "file_safety/input_file.h"
#include "instrument/instrument.h"
#include "raw_input/csv_records.h"
#include "raw_input/decimal_number.h"
#include "raw_input/raw_validation.h"

namespace raw_input {

namespace {

// One raw data layout: the fields it reads, in reading order, and where each goes.
struct Layout {
    records::InstrumentKind kind;
    std::size_t fields;        // fields the layout reads (more are ignored)
    std::size_t channels;      // channel voltages, the layout's last fields
    bool dateReaderMessage;    // report a bad timestamp with the date reader's text
    std::array<double records::RawData::*, 6> housekeeping;  // fields 1.. in reading order
    std::array<std::size_t, 6> housekeepingColumn;
    std::size_t housekeepingCount;
};

const Layout kDirect{records::InstrumentKind::Direct,
                     12,
                     instrument::RawFileLayoutOf(records::InstrumentKind::Direct).voltages,
                     true,
                     {&records::RawData::Timezone, &records::RawData::Pressure,
                      &records::RawData::External_Temperature, &records::RawData::Internal_Temperature,
                      &records::RawData::External_Humidity, nullptr},
                     {1, 3, 2, 4, 5, 0},
                     5};

const Layout kGlobal{records::InstrumentKind::Global,
                     16,
                     instrument::RawFileLayoutOf(records::InstrumentKind::Global).voltages,
                     false,
                     {&records::RawData::Timezone, &records::RawData::External_Temperature,
                      &records::RawData::Pressure, &records::RawData::External_Humidity,
                      &records::RawData::Internal_Temperature, &records::RawData::Internal_Humidity},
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

// Converts one data record (field count already checked) into row.
records::MaybeError convertRow(CsvRecord& record, const Layout& layout, const std::string& filename,
                                 records::RawData& row) {
    auto where = [&](std::size_t column) {
        return filename + ": line " + std::to_string(record.line) + ": field " + std::to_string(column + 1) + ": ";
    };

    auto stamp = records::DateTime::Parse(record.fields[0]);
    if (auto* error = std::get_if<records::Error>(&stamp)) {
        return records::Error{
            where(0) + (layout.dateReaderMessage ? error->text : std::string("Date is not in the right format."))};
    }
    row.Timestamps = std::get<records::DateTime>(stamp);

    // A blank field is a value that is not available.
    for (std::size_t column = 1; column < layout.fields; ++column) {
        if (trimmed(record.fields[column]).empty()) record.fields[column] = "-1";
    }
    records::MaybeError failure;
    auto number = [&](std::size_t column, double& out) -> bool {
        const auto value = ParseDecimal(trimmed(record.fields[column]));
        if (!value) {
            failure = records::Error{where(column) + "cannot read " + quotedText(record.fields[column]) +
                                       " as a decimal number"};
            return false;
        }
        out = *value;
        return true;
    };
    for (std::size_t k = 0; k < layout.housekeepingCount; ++k) {
        if (!number(layout.housekeepingColumn[k], row.*layout.housekeeping[k])) return failure;
    }
    // The zone dates the row as its timestamp does: a zone no clock keeps
    // would put the sun elsewhere and give a plausible-looking wrong row.
    if (!TimezoneInRange(row.Timezone)) {
        return records::Error{where(1) + "time zone " + quotedText(trimmed(record.fields[1])) + " h lies outside " +
                                kTimezoneRangeText};
    }
    row.Channel_Voltage.assign(layout.channels, 0);
    const std::size_t firstChannel = layout.fields - layout.channels;
    for (std::size_t c = 0; c < layout.channels; ++c) {
        if (!number(firstChannel + c, row.Channel_Voltage[c])) return failure;
    }
    return std::nullopt;
}

// Reads the header record; a file without one is empty.
records::MaybeError readHeader(CsvRecordReader& reader, CsvRecord& header, const std::string& filename) {
    if (reader.Next(header)) return std::nullopt;
    if (reader.error()) return reader.error();
    return records::Error{filename + ": end of input: the file is empty"};
}

// Lines that end in CR alone read as one header line: refused, so that no
// file is taken for a header-only file and archived with its rows unread.
// Every record has the header's field count, so a header that is long
// enough makes every row long enough.
records::MaybeError checkHeader(const CsvRecord& header, const Layout& layout, const std::string& filename) {
    if (header.bare_carriage_return) {
        return records::Error{filename + ": line " + std::to_string(header.line) +
                                ": the header holds a carriage return that ends no line; lines must end "
                                "in LF or CR LF, so no row of the file was read"};
    }
    if (header.fields.size() >= layout.fields) return std::nullopt;
    return records::Error{filename + ": line " + std::to_string(header.line) + ": " +
                            std::to_string(header.fields.size()) + " fields, a " + std::string(records::KindName(layout.kind)) +
                            " raw data file needs at least " + std::to_string(layout.fields)};
}

struct Scan {
    std::size_t rows = 0;  // data records read
    records::MaybeError error;
    bool layoutFault = false;  // the error is a fault of the comma-separated layout
};

// Reads the whole open file from its start and hands each converted row to
// keep, in order. The failure reported is the one a reader of the whole text
// reports: a fault of the comma-separated layout anywhere in the file first,
// then a header that ends no line or is too short for the layout, then the
// first row that does not convert (no row is handed on after it).
template <typename Keep>
Scan scanFile(std::FILE* file, const std::string& filename, const Layout& layout, Keep&& keep) {
    Scan scan;
    std::rewind(file);
    CsvRecordReader reader(file, filename);
    CsvRecord record;
    if (auto error = readHeader(reader, record, filename)) {
        scan.error = error;
        scan.layoutFault = true;
        return scan;
    }
    records::MaybeError rowFailure = checkHeader(record, layout, filename);
    records::RawData row;
    while (reader.Next(record)) {
        ++scan.rows;
        if (rowFailure) continue;  // only the layout is still checked
        row = records::RawData{};
        rowFailure = convertRow(record, layout, filename, row);
        if (!rowFailure) keep(row);
    }
    scan.layoutFault = reader.error().has_value();
    scan.error = scan.layoutFault ? reader.error() : rowFailure;
    return scan;
}

const Layout& layoutOf(records::InstrumentKind kind) {
    return kind == records::InstrumentKind::Direct ? kDirect : kGlobal;
}

RawRows readRawDataFile(const std::string& filename, const Layout& layout) {
    RawRows result;
    errno = 0;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(filename.c_str(), "rb"), &std::fclose);
    if (!file) {
        result.error = records::OsError("open", filename, errno);
        return result;
    }
    const auto opened = file_safety::IdentityOf(::fileno(file.get()));
    if (!opened) {
        result.error = records::OsError("examine", filename, errno);
        return result;
    }
    result.identity = *opened;
    const Scan scan = scanFile(file.get(), filename, layout, [&](records::RawData& row) {
        RawDataValidation(row, layout.kind);
        result.rows.push_back(std::move(row));
    });
    result.error = scan.error;
    // After a failure of a row the rows before it stay filled and the rest
    // are empty; after a fault of the layout no row is given.
    if (scan.layoutFault) {
        result.rows.clear();
    } else if (result.error) {
        result.rows.resize(scan.rows);
    }
    return result;
}

}  // namespace

RawRows ReadCSVfile(const std::string& filename) { return readRawDataFile(filename, kDirect); }

RawRows ReadCSVGfile(const std::string& filename) { return readRawDataFile(filename, kGlobal); }

struct RawDataReader::Pass {
    Pass(std::FILE* file, const std::string& filename) : reader(file, filename) {}
    CsvRecordReader reader;
    CsvRecord record;
    std::size_t expected = 0;  // rows found by Check()
    std::size_t read = 0;
};

RawDataReader::RawDataReader(const std::string& filename, records::InstrumentKind kind)
    : filename_(filename), kind_(kind), file_(nullptr, &std::fclose) {
    // Not blocking at a FIFO put at the raw file's name after the folder
    // search, nor reading a device.
    auto regular = file_safety::OpenRegularFile(filename);
    if (auto* error = std::get_if<records::Error>(&regular)) {
        openError_ = error->text;
        return;
    }
    file_.reset(std::get<file_safety::FilePtr>(regular).release());
    errno = 0;
    const auto opened = file_safety::IdentityOf(::fileno(file_.get()));
    openErrno_ = errno;
    if (opened) identity_ = *opened;
    identified_ = opened.has_value();
}

RawDataReader::~RawDataReader() = default;

std::variant<std::size_t, records::Error> RawDataReader::Check() {
    pass_.reset();
    if (!file_) return records::Error{openError_};
    if (!identified_) return records::OsError("examine", filename_, openErrno_);
    const Layout& layout = layoutOf(kind_);
    const Scan scan = scanFile(file_.get(), filename_, layout, [](const records::RawData&) {});
    if (scan.error) return *scan.error;

    // The second reading starts after the header.
    std::rewind(file_.get());
    pass_ = std::make_unique<Pass>(file_.get(), filename_);
    if (auto error = readHeader(pass_->reader, pass_->record, filename_)) return *error;
    pass_->expected = scan.rows;
    return scan.rows;
}

records::MaybeError RawDataReader::Next(CheckedRow& checked) {
    if (!pass_) return records::Error{filename_ + ": read before the file was checked"};
    Pass& pass = *pass_;
    if (pass.read == pass.expected || !pass.reader.Next(pass.record)) {
        if (pass.reader.error()) return pass.reader.error();
        return records::Error{filename_ + ": the file changed while it was read: it ended after " +
                                std::to_string(pass.read) + " of the " + std::to_string(pass.expected) +
                                " rows it held when it was checked"};
    }
    ++pass.read;
    records::RawData row;
    if (auto failure = convertRow(pass.record, layoutOf(kind_), filename_, row)) return failure;
    checked = CheckRawRow(std::move(row), kind_);
    return std::nullopt;
}

}  // namespace raw_input
