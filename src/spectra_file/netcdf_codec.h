// The daily spectra file's content: a NetCDF-4 (HDF5) file that the
// netCDF-C library writes into a file already made (a temporary file,
// reached through /proc/self/fd/<n>) and reads from memory, so that it never
// opens a name in the station folder itself (day_spectra_file.h reads and
// replaces the file, following no link). (The library's in-memory create
// would do too, but loses the variables' order.)
//
// Layout (CF-1.8): dimensions time (unlimited), wavelength (3721) and
// exception (unlimited, may be 0 long); coordinates wavelength (nm) and time
// (seconds since 1970-01-01 UTC) with time_zone (hours: clock = time + 3600 *
// time_zone); one float32 variable (time, wavelength) per spectrum column,
// named, described and in the order of the column catalogue, in chunks of
// 60 rows with shuffle and deflate; the exceptions as four variables along
// exception (row index, wavelength index, column index, printed value).
//
// The netCDF-C and HDF5 libraries are not thread-safe: call these from one
// thread of the process at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

#include "outputs/spectrum_file.h"
#include "records/error.h"
#include "spectra_file/day_spectra.h"

namespace spectra_file {

// Whether a file's close failed in this process (a full disk): the HDF5
// library (1.10 under netCDF 4.9) then keeps the file in its tables and,
// closing it again in its exit handler, crashes. The program must then end
// without the exit handlers, having reported the failure.
bool NetcdfCloseFailed();

// Rows per chunk of the data variables.
inline constexpr std::size_t kChunkRows = 60;

// Writes the file of day (rows ascending, each of the columns' size) at
// createAt, replacing what is there; failures name path.
records::MaybeError EncodeDaySpectra(const DaySpectra& day, outputs::SpectrumColumns columns, std::int64_t serial,
                                       const std::filesystem::path& createAt, const std::filesystem::path& path);

// The rows of a file's bytes (changed by the library while it reads: the
// caller's own copy); fails, naming path, when the bytes are not such a file
// or hold other spectrum columns than columns.
std::variant<DaySpectra, records::Error> DecodeDaySpectra(std::string& bytes, outputs::SpectrumColumns columns,
                                                            const std::filesystem::path& path);

}  // namespace spectra_file
