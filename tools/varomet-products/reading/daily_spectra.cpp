/*
 * Finds, opens and reads the spectra of one station-day, a row at a time. Open checks dimensions,
 * variables, chunk sizes and column headers before it hands out an object, and maps clock seconds
 * to row numbers. RowOf turns a station clock time into a row number for Row, which serves it from
 * the held block and calls readBlock when the row lies outside. The NetCDF-C library is not
 * thread-safe, so calls to it run under one lock; that lock does not cover the held block, so two
 * threads must not call Row on one object at once.
 */
#include "reading/daily_spectra.h"

#include <netcdf.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <utility>

#include <fmt/format.h>

#include "file_safety/input_file.h"
#include "spectra_file/spectrum_float.h"
#include "reading/daily_summary.h"
#include "reading/netcdf_library.h"

namespace reading {

namespace {

// Rows read at once: the file's chunks are 60 rows.
constexpr std::size_t kBlockRows = 60;
// A chunk the library would decompress whole for one row: bounded so that a
// hostile file's chunking cannot make it allocate without bound.
constexpr std::size_t kMaxChunkValues = std::size_t{1024} * kGridPoints;

// An attribute that is absent, longer than maxLength, not text or unreadable comes back as an
// empty string, so Open meets such failures when it compares the column headers. The length is
// checked before the string is allocated. Trailing NULs are dropped, as they would spoil that
// comparison. The caller must hold the library lock.
std::string text(int id, int var, const char* name, std::size_t maxLength) {
    std::size_t length = 0;
    if (nc_inq_attlen(id, var, name, &length) != NC_NOERR || length > maxLength) return {};
    nc_type type{};
    if (nc_inq_atttype(id, var, name, &type) != NC_NOERR || type != NC_CHAR) return {};
    std::string value(length, '\0');
    if (nc_get_att_text(id, var, name, value.data()) != NC_NOERR) return {};
    while (!value.empty() && value.back() == '\0') value.pop_back();
    return value;
}

std::string twoDigits(int v) { return fmt::format("{:02d}", v); }

}  // namespace

// The nested width in the format is instrument.serialDigits: serial 42 with 6 digits becomes
// SN000042. The date is that of the station clock, not of UTC.
std::filesystem::path DailySpectraPath(const std::filesystem::path& stationFolder, const records::DateTime& local,
                                       const instrument::Instrument& instrument) {
    const std::string name = fmt::format("{:04d}-{}-{}_VMET_Spectra_SN{:0{}d}.nc", local.Year(),
                                         twoDigits(local.Month()), twoDigits(local.Day()), instrument.serial,
                                         instrument.serialDigits);
    return stationFolder / "Processed Data" / std::string(instrument.folderWord) / "spectra" / name;
}

// Zone 0 counts the clock fields as they stand, which matches the time + 3600 * time_zone that
// Open computes for its keys. Both sides round to whole seconds, so they can be compared exactly.
std::int64_t ClockSeconds(const records::DateTime& local) {
    return static_cast<std::int64_t>(std::llround(UtcSeconds(local, 0)));
}

DailySpectra::~DailySpectra() {
    if (id_ >= 0) {
        const auto lock = LockNetcdfLibrary();
        nc_close(id_);
    }
}

// id_ is exchanged for -1 so that one object owns the open file; otherwise the destructor of the
// source would close it under the new object.
DailySpectra::DailySpectra(DailySpectra&& other) noexcept
    : path_(std::move(other.path_)),
      header_(std::move(other.header_)),
      id_(std::exchange(other.id_, -1)),
      vars_(std::move(other.vars_)),
      clockRows_(std::move(other.clockRows_)),
      blockRows_(other.blockRows_),
      blockFirst_(other.blockFirst_),
      blockCount_(other.blockCount_),
      block_(std::move(other.block_)) {}

std::variant<DailySpectra, records::Error> DailySpectra::Open(const std::filesystem::path& path,
                                                              const std::vector<std::string>& header) {
    // The very file checked is the one the library opens (through the
    // descriptor): a FIFO or device planted at the name never reaches it.
    auto opened = file_safety::OpenRegularFile(path);
    if (auto* e = std::get_if<records::Error>(&opened)) return *e;
    const auto& file = std::get<file_safety::FilePtr>(opened);
    struct stat info {};
    if (::fstat(::fileno(file.get()), &info) != 0) return records::OsError("read", path, errno);
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxDailySpectraBytes)
        return records::Error{fmt::format("read {}: the file holds more than {} bytes, more than a daily spectra "
                                          "file can hold",
                                          path.string(), kMaxDailySpectraBytes)};
    DailySpectra daily(path, header);
    const auto fail = [&](const std::string& why) { return records::Error{path.string() + ": " + why}; };
    // Declared after daily, so an early return releases the lock before the destructor of daily
    // takes it again to close the file. In the other order the destructor would ask for a lock
    // this function still holds.
    const auto lock = LockNetcdfLibrary();
    const std::string at = "/proc/self/fd/" + std::to_string(::fileno(file.get()));
    if (const int status = nc_open(at.c_str(), NC_NOWRITE, &daily.id_); status != NC_NOERR) {
        daily.id_ = -1;
        return fail(nc_strerror(status));
    }
    const int id = daily.id_;
    int timeDim = -1, waveDim = -1, timeVar = -1, zoneVar = -1;
    std::size_t rows = 0, waves = 0;
    if (nc_inq_dimid(id, "time", &timeDim) != NC_NOERR || nc_inq_dimid(id, "wavelength", &waveDim) != NC_NOERR ||
        nc_inq_dimlen(id, timeDim, &rows) != NC_NOERR || nc_inq_dimlen(id, waveDim, &waves) != NC_NOERR)
        return fail("not a daily spectra file (no time and wavelength dimensions)");
    if (waves != kGridPoints) return fail(fmt::format("{} wavelengths, expected {} (280-4000 nm)", waves, kGridPoints));
    if (rows > kMaxDailySpectraRows) return fail(fmt::format("{} rows, more than a day can hold", rows));
    if (nc_inq_varid(id, "time", &timeVar) != NC_NOERR || nc_inq_varid(id, "time_zone", &zoneVar) != NC_NOERR)
        return fail("no time or time_zone variable");

    // The spectrum columns, by their CSV headers.
    const std::string names = text(id, NC_GLOBAL, "spectrum_variables", 4096);
    std::vector<std::string> variables;
    // Splits at spaces; min turns the npos of a failed find into the end of the text. For "a b"
    // start goes 0, 2, 4, and the loop ends because 4 is past the length 3.
    for (std::size_t start = 0; start < names.size();) {
        const std::size_t end = std::min(names.find(' ', start), names.size());
        variables.push_back(names.substr(start, end - start));
        start = end + 1;
    }
    std::vector<std::string> headers;
    for (const auto& name : variables) {
        int var = -1, ndims = 0, dims[2] = {-1, -1};
        nc_type type{};
        // The dimension count is tested before the ids are fetched, because nc_inq_vardimid writes
        // one id per dimension and dims has room for two.
        if (nc_inq_varid(id, name.c_str(), &var) != NC_NOERR || nc_inq_varndims(id, var, &ndims) != NC_NOERR ||
            ndims != 2 || nc_inq_vardimid(id, var, dims) != NC_NOERR || dims[0] != timeDim || dims[1] != waveDim ||
            nc_inq_vartype(id, var, &type) != NC_NOERR || type != NC_FLOAT)
            return fail("spectrum variable \"" + name + "\" is not float (time, wavelength)");
        int storage = NC_CONTIGUOUS;
        std::size_t chunk[2] = {0, 0};
        if (nc_inq_var_chunking(id, var, &storage, chunk) != NC_NOERR ||
            (storage == NC_CHUNKED && chunk[0] * chunk[1] > kMaxChunkValues))
            return fail("spectrum variable \"" + name + "\" has chunks larger than a daily spectra file makes");
        headers.push_back(text(id, var, "csv_header", 256));
        daily.vars_.push_back(var);
    }
    // Order counts as well as names: from here on vars_[c] and header_[c] are used as a pair.
    if (headers != header) return fail("not the spectrum columns of this instrument (spectrum_variables, csv_header)");

    std::vector<double> utc(rows), zone(rows);
    if (rows > 0 && (nc_get_var_double(id, timeVar, utc.data()) != NC_NOERR ||
                     nc_get_var_double(id, zoneVar, zone.data()) != NC_NOERR))
        return fail("time or time_zone cannot be read");
    for (std::size_t r = 0; r < rows; ++r) {
        // Time 36000 with zone 2 gives 43200, which is 12:00:00 on the clock. The range test has
        // to precede llround, which has no defined result for NaN, infinity or values too large
        // for its type.
        const double clock = utc[r] + 3600 * zone[r];
        if (!std::isfinite(clock) || std::fabs(clock) > 1e12)
            return fail(fmt::format("row {}: time {} with time zone {} is not a clock time", r, utc[r], zone[r]));
        daily.clockRows_.emplace(static_cast<std::int64_t>(std::llround(clock)), r);
    }
    // Row takes a remainder by blockRows_, which is 0 until this line, so it must be set before
    // the object is returned.
    daily.blockRows_ = kBlockRows;
    return daily;
}

std::optional<std::size_t> DailySpectra::RowOf(const records::DateTime& local) const {
    const auto found = clockRows_.find(ClockSeconds(local));
    if (found == clockRows_.end()) return std::nullopt;
    return found->second;
}

// first must be below Rows(), or the subtraction wraps. With 100 rows and blocks of 60, first = 60
// gives a count of 40.
records::MaybeError DailySpectra::readBlock(std::size_t first) {
    const std::size_t count = std::min(blockRows_, Rows() - first);
    block_.resize(vars_.size());
    const auto lock = LockNetcdfLibrary();
    for (std::size_t c = 0; c < vars_.size(); ++c) {
        block_[c].resize(count * kGridPoints);
        const std::size_t start[2] = {first, 0}, counts[2] = {count, kGridPoints};
        if (const int status = nc_get_vara_float(id_, vars_[c], start, counts, block_[c].data()); status != NC_NOERR) {
            // Earlier columns already hold the new rows while later ones may hold old ones, so the
            // block is marked as not held and the next Row call reads again.
            blockFirst_ = SIZE_MAX;
            return records::Error{fmt::format("{}: rows {}-{} of {}: {}", path_.string(), first, first + count - 1,
                                              header_[c], nc_strerror(status))};
        }
    }
    blockFirst_ = first;
    blockCount_ = count;
    return std::nullopt;
}

// Blocks start at multiples of blockRows_, so rows taken in order share one read. With blocks of
// 60, row 75 loads the block from row 60, and its values begin 15 * kGridPoints into the vector of
// each column.
std::variant<SpectrumColumnsRead, records::Error> DailySpectra::Row(std::size_t row) {
    if (row >= Rows()) return records::Error{fmt::format("{}: no row {}", path_.string(), row)};
    if (blockFirst_ == SIZE_MAX || row < blockFirst_ || row >= blockFirst_ + blockCount_)
        if (auto e = readBlock(row - row % blockRows_)) return *e;
    SpectrumColumnsRead out;
    out.header = header_;
    out.columns.resize(vars_.size());
    const std::size_t offset = (row - blockFirst_) * kGridPoints;
    for (std::size_t c = 0; c < vars_.size(); ++c) {
        // The value a reader of the row's CSV takes: the float nearest to the
        // printed decimal, whichever float of that decimal the file keeps.
        const std::span<const float> stored(block_[c].data() + offset, kGridPoints);
        if (std::any_of(stored.begin(), stored.end(), [](float v) { return std::isinf(v); }))
            return records::Error{fmt::format("{}: row {}: a value of {} beyond float's range", path_.string(), row,
                                              header_[c])};
        out.columns[c].resize(kGridPoints);
        spectra_file::NearestToPrinted(stored, out.columns[c]);
    }
    return out;
}

}  // namespace reading
