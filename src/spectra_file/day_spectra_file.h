// The daily spectra file on disk, read back and replaced whole as the daily
// summary is: the new content goes to a temporary file beside it (created
// exclusively under an unpredictable name), is flushed to disk and renamed
// over the old file, and the folder is flushed; a kill at any moment leaves
// the old file or the new one at the name, whole. A symbolic link or
// anything but a regular file at the name is refused (never followed, never
// replaced): its rows could not be merged. The caller holds the station lock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <variant>
#include <vector>

#include "instrument/instrument.h"
#include "outputs/spectrum_file.h"
#include "records/error.h"
#include "spectra_file/day_spectra.h"

namespace spectra_file {

// The largest daily file read back: a day of one-second direct rows.
inline constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{2} << 30;

// The rows of the daily file at path; no rows when there is no file.
std::variant<DaySpectra, records::Error> ReadDaySpectra(const std::filesystem::path& path,
                                                          outputs::SpectrumColumns columns);

// Writes day as the file at path (its folder must exist), replacing it.
records::MaybeError WriteDaySpectra(const std::filesystem::path& path, const DaySpectra& day,
                                      const instrument::Instrument& instrument);

// Adds rows to the daily file at path (made with its folders when missing):
// read, merged (MergeRows), replaced.
records::MaybeError StoreDaySpectra(const std::filesystem::path& path, std::vector<SpectraRow> rows,
                                      const instrument::Instrument& instrument);

}  // namespace spectra_file
