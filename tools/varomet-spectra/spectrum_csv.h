// A spectrum CSV read back into a daily-file row: its header must be the
// one quillon writes for the instrument, then one line of every column per
// wavelength; each field becomes static_cast<float>(strtod(field)), with the
// fields whose float does not print back kept as exceptions.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <variant>

#include "outputs/spectrum_file.h"
#include "records/error.h"
#include "spectra_file/day_spectra.h"

namespace varomet_spectra {

// A spectrum CSV holds about 150 kB; five columns at most 230 kB.
inline constexpr std::uintmax_t kMaxCsvBytes = std::uintmax_t{1} << 20;

// The row of the CSV text (read from path, named in failures with the line).
std::variant<spectra_file::SpectraRow, records::Error> ParseSpectrumCsv(std::string_view text,
                                                                          outputs::SpectrumColumns columns,
                                                                          const std::filesystem::path& path);

}  // namespace varomet_spectra
