/*
 * Encodes one day of spectra rows as a NetCDF-4 file and decodes such a file's bytes back into
 * rows. Writing checks the row sizes, creates the file, defines its variables, writes the rows and
 * closes it; reading opens the bytes in memory, checks dimensions and variable names, then fills
 * in times, values and exceptions in that order. Both directions pass one Nc through their
 * helpers; it keeps the first error, so helpers report through it and callers look at ok() before
 * using a result. The column order from SpectrumFileColumns ties the variables, the value blocks
 * in each row and the exceptions' variable index together. A failed close after writing also sets
 * a flag for the whole process.
 */
#include "spectra_file/netcdf_codec.h"

#include <netcdf.h>
#include <netcdf_mem.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <span>
#include <vector>

#include "outputs/column_catalogue.h"

namespace spectra_file {

namespace {

// Deflate level 1: the values' low bits are zero (spectrum_float), which any
// level finds; on the demonstration day's direct file level 4 saves 11 %
// (8.1 against 9.1 MB) at about twice the compression time, which in quillon
// is the larger part of writing the file.
constexpr int kDeflateLevel = 1;

// A day has 86400 clock seconds.
constexpr std::size_t kMaxRows = 86400;

// Chunk length of the one-dimensional variables along time and exception.
constexpr std::size_t kVectorChunk = 1024;

constexpr const char* kTimeUnits = "seconds since 1970-01-01 00:00:00";

// One netCDF-C file by id: the first failing call is kept with the file's
// name, every later call does nothing, and the file is closed (its memory
// freed) on every way out.
class Nc {
public:
    explicit Nc(std::string name) : name_(std::move(name)) {}
    ~Nc() {
        if (id_ >= 0) nc_close(id_);
    }
    // Two copies would close the same library id twice.
    Nc(const Nc&) = delete;
    Nc& operator=(const Nc&) = delete;

    // A reference, so that nc_create and nc_open_mem can store the new id here; from then on the
    // destructor owns closing it.
    int& id() { return id_; }
    bool ok() const { return !error_; }
    const records::MaybeError& error() const { return error_; }

    // Keeps the first failure; true when status is a success.
    bool Check(int status, const std::string& what) {
        if (status != NC_NOERR && !error_) error_ = records::Error{name_ + ": " + what + ": " + nc_strerror(status)};
        // The answer covers the file, not just this status: after an earlier failure it is false
        // even when this call succeeded, so a caller that stops on false also stops for older
        // errors.
        return ok();
    }
    void Fail(const std::string& what) {
        if (!error_) error_ = records::Error{name_ + ": " + what};
    }
    void Text(int var, const char* name, std::string_view value) {
        // The ok() test matters beyond saving a call: defineVar returns -1 on failure, which is
        // also the value of NC_GLOBAL, so the attribute would otherwise land on the file itself.
        // The length is passed along, so value needs no terminating zero.
        if (ok()) Check(nc_put_att_text(id_, var, name, value.size(), value.data()), std::string("attribute ") + name);
    }
    // A closed file is not closed again.
    void Released() { id_ = -1; }

private:
    std::string name_;
    // Negative means there is nothing to close: not opened yet, or already released.
    int id_ = -1;
    records::MaybeError error_;
};

// The variable ids that define hands to putRows. data follows the order of SpectrumFileColumns, so
// data[c] belongs to the c-th block of kWavelengths values in a row.
struct Ids {
    int time = -1, timeZone = -1, wavelength = -1;
    std::vector<int> data;
    int exceptionTime = -1, exceptionWavelength = -1, exceptionVariable = -1, exceptionValue = -1;
};

int defineVar(Nc& nc, const char* name, nc_type type, std::span<const int> dims, std::span<const std::size_t> chunk,
              bool compressed) {
    int var = -1;
    const std::string what = std::string("variable ") + name;
    if (!nc.Check(nc_def_var(nc.id(), name, type, static_cast<int>(dims.size()), dims.data(), &var), what)) return -1;
    // An empty chunk leaves the layout to the library, which is possible only for a variable
    // without an unlimited dimension (here wavelength); those along time or exception must be
    // chunked.
    if (!chunk.empty()) nc.Check(nc_def_var_chunking(nc.id(), var, NC_CHUNKED, chunk.data()), what);
    if (compressed) {
        // The two ones switch on shuffle and deflate. Shuffle puts bytes of equal position next to
        // each other, so the zero low bytes of neighbouring floats form long runs.
        nc.Check(nc_def_var_deflate(nc.id(), var, 1, 1, kDeflateLevel), what);
        // Whole chunks are written, each once: no chunk cache, so that the
        // library compresses from the caller's buffer instead of first
        // clearing a cached chunk and copying into it.
        nc.Check(nc_set_var_chunk_cache(nc.id(), var, 0, 0, 1.0f), what);
    }
    // Every element is written: no fill pass.
    nc.Check(nc_def_var_fill(nc.id(), var, 1, nullptr), what);
    return var;
}

// The variable names in file order, with one blank between them. The writer stores this string and
// the reader compares it whole, so a different set of columns and a different order are both
// refused.
std::string variableList(outputs::SpectrumColumns columns) {
    std::string list;
    for (const auto column : outputs::SpectrumFileColumns(columns)) {
        if (!list.empty()) list += ' ';
        list += outputs::Entry(column).variable;
    }
    return list;
}

Ids define(Nc& nc, outputs::SpectrumColumns columns, std::int64_t serial) {
    Ids ids;
    int time = -1, wavelength = -1, exception = -1;
    nc.Check(nc_def_dim(nc.id(), "time", NC_UNLIMITED, &time), "dimension time");
    nc.Check(nc_def_dim(nc.id(), "wavelength", kWavelengths, &wavelength), "dimension wavelength");
    // Unlimited, so its length is not needed at definition: it grows as putRows writes exceptions
    // and stays 0 when there are none. Two unlimited dimensions in one file need the NetCDF-4
    // format.
    nc.Check(nc_def_dim(nc.id(), "exception", NC_UNLIMITED, &exception), "dimension exception");
    const int timeDims[] = {time};
    const int wavelengthDims[] = {wavelength};
    const int exceptionDims[] = {exception};
    const int dataDims[] = {time, wavelength};
    const std::size_t vectorChunk[] = {kVectorChunk};
    // One chunk holds kChunkRows whole spectra of one column, the same block that putRows writes
    // in one call; changing one without the other would make chunks be compressed more than once.
    const std::size_t dataChunk[] = {kChunkRows, kWavelengths};

    ids.wavelength = defineVar(nc, "wavelength", NC_DOUBLE, wavelengthDims, {}, false);
    nc.Text(ids.wavelength, "units", "nm");
    nc.Text(ids.wavelength, "standard_name", "radiation_wavelength");
    nc.Text(ids.wavelength, "long_name", "wavelength");
    ids.time = defineVar(nc, "time", NC_DOUBLE, timeDims, vectorChunk, false);
    nc.Text(ids.time, "units", kTimeUnits);
    nc.Text(ids.time, "standard_name", "time");
    nc.Text(ids.time, "calendar", "standard");
    nc.Text(ids.time, "long_name", "time of the measurement (UTC)");
    ids.timeZone = defineVar(nc, "time_zone", NC_DOUBLE, timeDims, vectorChunk, false);
    nc.Text(ids.timeZone, "units", "hours");
    nc.Text(ids.timeZone, "long_name", "offset of the station clock from UTC");
    for (const auto column : outputs::SpectrumFileColumns(columns)) {
        const auto& entry = outputs::Entry(column);
        const int var = defineVar(nc, std::string(entry.variable).c_str(), NC_FLOAT, dataDims, dataChunk, true);
        nc.Text(var, "units", entry.unit);
        nc.Text(var, "long_name", entry.longName);
        if (!entry.standardName.empty()) nc.Text(var, "standard_name", entry.standardName);
        nc.Text(var, "csv_header", entry.header);
        // Appended even when the definition failed, which keeps the positions aligned; putRows
        // writes nothing in that case.
        ids.data.push_back(var);
    }
    ids.exceptionTime = defineVar(nc, "exception_time_index", NC_INT, exceptionDims, vectorChunk, false);
    nc.Text(ids.exceptionTime, "long_name", "row (index along time) of a value that float32 does not hold");
    ids.exceptionWavelength = defineVar(nc, "exception_wavelength_index", NC_SHORT, exceptionDims, vectorChunk, false);
    nc.Text(ids.exceptionWavelength, "long_name", "index along wavelength of the value");
    ids.exceptionVariable = defineVar(nc, "exception_variable", NC_BYTE, exceptionDims, vectorChunk, false);
    nc.Text(ids.exceptionVariable, "long_name", "index into spectrum_variables of the value's variable");
    ids.exceptionValue = defineVar(nc, "exception_value", NC_DOUBLE, exceptionDims, vectorChunk, false);
    nc.Text(ids.exceptionValue, "long_name", "the value as the spectrum CSV prints it");

    nc.Text(NC_GLOBAL, "Conventions", "CF-1.8");
    nc.Text(NC_GLOBAL, "title", "Varomet spectra of one station-day");
    const int sn = static_cast<int>(serial);
    if (nc.ok()) nc.Check(nc_put_att_int(nc.id(), NC_GLOBAL, "instrument_serial_number", NC_INT, 1, &sn), "attribute");
    nc.Text(NC_GLOBAL, "spectrum_variables", variableList(columns));
    if (nc.ok()) nc.Check(nc_enddef(nc.id()), "end of definitions");
    return ids;
}

// Writes the first n elements of a one-dimensional variable. values is untyped, so type must name
// its real element type: double, int, short, and signed char for the default branch. With n of 0
// nothing is written and an unlimited dimension keeps its length.
void putVector(Nc& nc, int var, std::size_t n, const void* values, nc_type type) {
    if (!nc.ok() || n == 0) return;
    const std::size_t start[] = {0};
    const std::size_t count[] = {n};
    int status = NC_NOERR;
    switch (type) {
        case NC_DOUBLE: status = nc_put_vara_double(nc.id(), var, start, count, static_cast<const double*>(values)); break;
        case NC_INT: status = nc_put_vara_int(nc.id(), var, start, count, static_cast<const int*>(values)); break;
        case NC_SHORT: status = nc_put_vara_short(nc.id(), var, start, count, static_cast<const short*>(values)); break;
        default: status = nc_put_vara_schar(nc.id(), var, start, count, static_cast<const signed char*>(values)); break;
    }
    nc.Check(status, "write");
}

void putRows(Nc& nc, const Ids& ids, const DaySpectra& day) {
    const std::size_t n = day.rows.size();
    std::vector<double> time(n), zone(n);
    std::vector<int> exceptionTime;
    std::vector<short> exceptionWavelength;
    std::vector<signed char> exceptionVariable;
    std::vector<double> exceptionValue;
    for (std::size_t r = 0; r < n; ++r) {
        const SpectraRow& row = day.rows[r];
        zone[r] = row.timeZone;
        // The file holds UTC, the row holds station clock time: clock second 7200 in zone 2 is
        // stored as 7200 - 3600 * 2 = 0. readTimes adds the same term back.
        time[r] = static_cast<double>(row.clockSeconds) - 3600 * row.timeZone;
        for (const auto& e : row.exceptions) {
            // The exceptions of all rows are flattened into four parallel lists, in row order; the
            // row index is what lets readExceptions hand each back to its row.
            exceptionTime.push_back(static_cast<int>(r));
            exceptionWavelength.push_back(static_cast<short>(e.wavelength));
            exceptionVariable.push_back(static_cast<signed char>(e.variable));
            exceptionValue.push_back(e.value);
        }
    }
    std::vector<double> wavelengths(kWavelengths);
    for (std::size_t j = 0; j < kWavelengths; ++j) wavelengths[j] = kFirstWavelengthNm + static_cast<double>(j);
    putVector(nc, ids.wavelength, kWavelengths, wavelengths.data(), NC_DOUBLE);
    putVector(nc, ids.time, n, time.data(), NC_DOUBLE);
    putVector(nc, ids.timeZone, n, zone.data(), NC_DOUBLE);
    // One chunk at a time, so that each is compressed once.
    std::vector<float> block(kChunkRows * kWavelengths);
    for (std::size_t c = 0; c < ids.data.size() && nc.ok(); ++c) {
        for (std::size_t first = 0; first < n && nc.ok(); first += kChunkRows) {
            // The last block may be short: 130 rows are written as 60, 60 and 10. The buffer then
            // still holds older rows behind the tenth, which count keeps out of the file.
            const std::size_t rows = std::min(kChunkRows, n - first);
            for (std::size_t r = 0; r < rows; ++r) {
                // A row keeps its columns one after another, so column c starts at c *
                // kWavelengths; with 3721 wavelengths column 2 starts at 7442. The file wants one
                // column over many rows, hence the copy into block.
                const float* from = day.rows[first + r].values.data() + c * kWavelengths;
                std::copy(from, from + kWavelengths, block.begin() + static_cast<std::ptrdiff_t>(r * kWavelengths));
            }
            const std::size_t start[] = {first, 0};
            const std::size_t count[] = {rows, kWavelengths};
            nc.Check(nc_put_vara_float(nc.id(), ids.data[c], start, count, block.data()), "write");
        }
    }
    const std::size_t k = exceptionTime.size();
    putVector(nc, ids.exceptionTime, k, exceptionTime.data(), NC_INT);
    putVector(nc, ids.exceptionWavelength, k, exceptionWavelength.data(), NC_SHORT);
    putVector(nc, ids.exceptionVariable, k, exceptionVariable.data(), NC_BYTE);
    putVector(nc, ids.exceptionValue, k, exceptionValue.data(), NC_DOUBLE);
}

// Set by EncodeDaySpectra and not cleared again, so one failed close marks the process until it
// ends.
std::atomic<bool>& closeFailed() {
    static std::atomic<bool> failed{false};
    return failed;
}

}  // namespace

bool NetcdfCloseFailed() { return closeFailed(); }

records::MaybeError EncodeDaySpectra(const DaySpectra& day, outputs::SpectrumColumns columns, std::int64_t serial,
                                       const std::filesystem::path& createAt, const std::filesystem::path& path) {
    const std::size_t count = ColumnCount(columns);
    for (const auto& row : day.rows) {
        // Checked before anything is created, because putRows computes its pointers into values
        // from the column count alone and would read past the end of a shorter row.
        if (row.values.size() != count * kWavelengths) return records::Error{path.string() + ": a row of the wrong size"};
    }
    Nc nc(path.string());
    nc.Check(nc_create(createAt.c_str(), NC_NETCDF4 | NC_CLOBBER, &nc.id()), "create");
    if (!nc.ok()) return nc.error();
    const Ids ids = define(nc, columns, serial);
    putRows(nc, ids, day);
    if (!nc.ok()) return nc.error();
    // Closed here rather than by the destructor, because data may reach the disk only now and the
    // destructor drops the status. The id is released whatever the status, so that a failed close
    // is not tried again.
    const int status = nc_close(nc.id());
    nc.Released();
    if (status != NC_NOERR) closeFailed() = true;
    nc.Check(status, "close");
    return nc.error();
}

namespace {

// Gives 0 on failure, which is also a valid length, so callers must test ok() to tell the two
// apart.
std::size_t dimLength(Nc& nc, const char* name) {
    int dim = -1;
    std::size_t length = 0;
    if (nc.Check(nc_inq_dimid(nc.id(), name, &dim), std::string("dimension ") + name))
        nc.Check(nc_inq_dimlen(nc.id(), dim, &length), std::string("dimension ") + name);
    return length;
}

int varId(Nc& nc, std::string_view name) {
    int var = -1;
    nc.Check(nc_inq_varid(nc.id(), std::string(name).c_str(), &var), "variable " + std::string(name));
    return var;
}

std::string textAttribute(Nc& nc, const char* name) {
    std::size_t length = 0;
    if (!nc.Check(nc_inq_attlen(nc.id(), NC_GLOBAL, name, &length), std::string("attribute ") + name)) return {};
    // The length comes from the file, so it is bounded before a string of that size is allocated.
    if (length > 4096) {
        nc.Fail(std::string("attribute ") + name + " is too long");
        return {};
    }
    std::string text(length, '\0');
    nc.Check(nc_get_att_text(nc.id(), NC_GLOBAL, name, text.data()), std::string("attribute ") + name);
    return text;
}

// Reads the first n elements as T; get must be the library's reader for T. After a failure the
// vector still has n elements, all zero, so callers test ok() before using it. It allocates before
// looking up the variable, so n must be bounded first.
template <typename T, typename Get>
std::vector<T> getVector(Nc& nc, std::string_view name, std::size_t n, Get get) {
    std::vector<T> values(n);
    const int var = varId(nc, name);
    const std::size_t start[] = {0};
    const std::size_t count[] = {n};
    if (nc.ok() && n > 0) nc.Check(get(nc.id(), var, start, count, values.data()), "read " + std::string(name));
    return values;
}

// The rows' times and zones; clock times must rise.
void readTimes(Nc& nc, DaySpectra& day, std::size_t n) {
    const auto time = getVector<double>(nc, "time", n, nc_get_vara_double);
    const auto zone = getVector<double>(nc, "time_zone", n, nc_get_vara_double);
    if (!nc.ok()) return;
    // Sets the number of rows, which readData and readExceptions take from day.rows; it must
    // therefore run before them.
    day.rows.resize(n);
    for (std::size_t r = 0; r < n; ++r) {
        const double clock = time[r] + 3600 * zone[r];
        // NaN passes a plain comparison with the limit, hence the separate finite test; the limit
        // keeps llround well inside 64 bits.
        if (!std::isfinite(clock) || std::fabs(clock) > 1e13) return nc.Fail("time " + std::to_string(r) + " is no time");
        day.rows[r].timeZone = zone[r];
        // Rounding restores the whole second when the zone has no exact binary form and the sum
        // comes out a hair beside it.
        day.rows[r].clockSeconds = std::llround(clock);
        // Equal clock times are refused too, so a clock second names at most one row.
        if (r > 0 && day.rows[r].clockSeconds <= day.rows[r - 1].clockSeconds)
            return nc.Fail("the clock times do not rise at row " + std::to_string(r));
    }
}

// The reverse of putRows: each column is read in blocks of kChunkRows rows and spread over the
// rows, at offset c * kWavelengths in each.
void readData(Nc& nc, DaySpectra& day, outputs::SpectrumColumns columns) {
    const std::size_t count = ColumnCount(columns);
    const std::size_t n = day.rows.size();
    for (auto& row : day.rows) row.values.resize(count * kWavelengths);
    std::vector<float> block(kChunkRows * kWavelengths);
    const auto list = outputs::SpectrumFileColumns(columns);
    for (std::size_t c = 0; c < count && nc.ok(); ++c) {
        const int var = varId(nc, outputs::Entry(list[c]).variable);
        for (std::size_t first = 0; first < n && nc.ok(); first += kChunkRows) {
            const std::size_t rows = std::min(kChunkRows, n - first);
            const std::size_t start[] = {first, 0};
            const std::size_t size[] = {rows, kWavelengths};
            if (!nc.Check(nc_get_vara_float(nc.id(), var, start, size, block.data()), "read")) return;
            for (std::size_t r = 0; r < rows; ++r) {
                const float* from = block.data() + r * kWavelengths;
                std::copy(from, from + kWavelengths,
                          day.rows[first + r].values.begin() + static_cast<std::ptrdiff_t>(c * kWavelengths));
            }
        }
    }
}

void readExceptions(Nc& nc, DaySpectra& day, std::size_t count) {
    const std::size_t k = dimLength(nc, "exception");
    // At most one exception per value: one row with one column allows 3721. This bounds the four
    // vectors before they are allocated, and a file without rows may hold none.
    if (nc.ok() && k > day.rows.size() * count * kWavelengths) return nc.Fail("holds more exceptions than values");
    const auto time = getVector<int>(nc, "exception_time_index", k, nc_get_vara_int);
    const auto wavelength = getVector<short>(nc, "exception_wavelength_index", k, nc_get_vara_short);
    const auto variable = getVector<signed char>(nc, "exception_variable", k, nc_get_vara_schar);
    const auto value = getVector<double>(nc, "exception_value", k, nc_get_vara_double);
    if (!nc.ok()) return;
    for (std::size_t i = 0; i < k; ++i) {
        // The indices come from the file and go on to address rows and values, so each must lie in
        // its range; for wavelength the last one accepted is kWavelengths - 1.
        if (time[i] < 0 || static_cast<std::size_t>(time[i]) >= day.rows.size() || wavelength[i] < 0 ||
            static_cast<std::size_t>(wavelength[i]) >= kWavelengths || variable[i] < 0 ||
            static_cast<std::size_t>(variable[i]) >= count) {
            return nc.Fail("exception " + std::to_string(i) + " lies outside the rows");
        }
        day.rows[static_cast<std::size_t>(time[i])].exceptions.push_back(
            {static_cast<std::uint16_t>(wavelength[i]), static_cast<std::uint8_t>(variable[i]), value[i]});
    }
}

}  // namespace

std::variant<DaySpectra, records::Error> DecodeDaySpectra(std::string& bytes, outputs::SpectrumColumns columns,
                                                            const std::filesystem::path& path) {
    Nc nc(path.string());
    // The path's file name serves only as a label, since the content comes from bytes. bytes must
    // stay in place until nc is destroyed, which happens before this function returns to its
    // caller.
    if (!nc.Check(nc_open_mem(path.filename().c_str(), NC_NOWRITE, bytes.size(), bytes.data(), &nc.id()), "open"))
        return *nc.error();
    if (dimLength(nc, "wavelength") != kWavelengths && nc.ok())
        nc.Fail("the wavelength dimension is not " + std::to_string(kWavelengths) + " long");
    const std::string variables = textAttribute(nc, "spectrum_variables");
    if (nc.ok() && variables != variableList(columns))
        nc.Fail("holds the spectrum variables \"" + variables + "\", not \"" + variableList(columns) + "\"");
    const std::size_t n = dimLength(nc, "time");
    // Must come before readTimes, which allocates by n. Clock seconds rise strictly, so a day has
    // room for at most 86400 rows.
    if (nc.ok() && n > kMaxRows) nc.Fail("holds " + std::to_string(n) + " rows, more than a day has seconds");
    DaySpectra day;
    if (nc.ok()) readTimes(nc, day, n);
    if (nc.ok()) readData(nc, day, columns);
    if (nc.ok()) readExceptions(nc, day, ColumnCount(columns));
    // A day filled only in part is dropped here; the caller gets either all rows or the first
    // error.
    if (!nc.ok()) return *nc.error();
    return day;
}

}  // namespace spectra_file
