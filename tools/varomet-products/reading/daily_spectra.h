// The daily spectra file of a station-day that quillon writes when the
// station asks for it (user_settings.ini "DailySpectraFile <1>") instead of
// a spectrum file per row:
//   <station>/Processed Data/<Direct|Global>/spectra/<YYYY-MM-DD>_VMET_Spectra_SN<serial>.nc
// A NetCDF-4 file with the rows along time (seconds since 1970 UTC, and
// each row's time zone: its station clock time, which names the row's
// spectrum file, is time + 3600 * time_zone) and, per spectrum column, a
// float32 (time, wavelength) variable on the 280-4000 nm grid named in the
// global attribute spectrum_variables, each with the CSV column's header as
// its attribute csv_header. Each value is the float nearest to the decimal
// the spectrum file prints, so a row read here equals the row read from its
// spectrum file (spectrum_reader.h) bit for bit. The file's exception
// variables (values whose float does not print back the same) matter only
// for writing the CSV text back and are not read.
//
// The file is opened once per day and read by blocks of rows (the file's
// own chunks are tens of rows), so a day's rows in time order cost one
// decompression of each chunk; memory holds one block. It must be a regular
// file (no FIFO or device, checked before the library opens it), of at most
// kMaxDailySpectraBytes, with at most kMaxDailySpectraRows rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "instrument/instrument.h"
#include "reading/spectrum_reader.h"
#include "records/date_time.h"
#include "records/error.h"

namespace reading {

// A direct day is about 12 MB; a file far larger is not one of quillon's.
inline constexpr std::uintmax_t kMaxDailySpectraBytes = 2ull << 30;
// One row per second of a clock day is more than any instrument logs.
inline constexpr std::size_t kMaxDailySpectraRows = 86400;

// The daily spectra file of the clock date of local below the station folder.
std::filesystem::path DailySpectraPath(const std::filesystem::path& stationFolder, const records::DateTime& local,
                                       const instrument::Instrument& instrument);

// Seconds of a station clock time counted as if it were UTC: the key of a row.
std::int64_t ClockSeconds(const records::DateTime& local);

class DailySpectra {
public:
    // Opens the file and reads its times; its spectrum columns must be
    // header (the CSV headers, in order). Failures name the file.
    static std::variant<DailySpectra, records::Error> Open(const std::filesystem::path& path,
                                                           const std::vector<std::string>& header);
    ~DailySpectra();
    DailySpectra(DailySpectra&& other) noexcept;
    DailySpectra& operator=(DailySpectra&&) = delete;
    DailySpectra(const DailySpectra&) = delete;
    DailySpectra& operator=(const DailySpectra&) = delete;

    // The row holding the station clock time local, if the file holds it.
    std::optional<std::size_t> RowOf(const records::DateTime& local) const;
    std::size_t Rows() const { return clockRows_.size(); }
    const std::filesystem::path& Path() const { return path_; }

    // The columns of a row as the spectrum file of the row gives them: a
    // value beyond float's range (an infinity) fails the row, as it fails
    // the spectrum file. Reads the row's block when it is not the one held.
    std::variant<SpectrumColumnsRead, records::Error> Row(std::size_t row);

private:
    DailySpectra(std::filesystem::path path, std::vector<std::string> header)
        : path_(std::move(path)), header_(std::move(header)) {}
    records::MaybeError readBlock(std::size_t first);

    std::filesystem::path path_;
    std::vector<std::string> header_;
    int id_ = -1;
    std::vector<int> vars_;                          // per header column
    std::map<std::int64_t, std::size_t> clockRows_;  // clock seconds -> row
    std::size_t blockRows_ = 0;                      // rows per block read
    std::size_t blockFirst_ = SIZE_MAX, blockCount_ = 0;
    std::vector<std::vector<float>> block_;  // per column: blockCount_ x kGridPoints
};

}  // namespace reading
