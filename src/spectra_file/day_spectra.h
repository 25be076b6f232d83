// The spectra of one station-day and instrument, as the daily spectra file
// holds them: one row per station clock time stamp, in ascending order, each
// row's spectrum columns as float32 (spectrum_float.h) with the values that
// do not print back listed as exceptions.
//
// The file:
//   <base>/Processed Data/<Direct|Global>/spectra/<YYYY-MM-DD>_VMET_Spectra_SN<serial>.nc
// beside the per-row CSV folders, dated by the rows' clock date. A row's key
// is its clock time to the second, the time its CSV is named after.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "instrument/instrument.h"
#include "outputs/spectrum_file.h"
#include "records/date_time.h"
#include "records/error.h"
#include "records/records.h"

namespace spectra_file {

// 280..4000 nm at 1 nm.
inline constexpr std::size_t kWavelengths = 3721;
inline constexpr double kFirstWavelengthNm = 280;

// A value that does not print back from its float: the printed double.
struct SpectrumException {
    std::uint16_t wavelength = 0;  // index, 0..kWavelengths-1
    std::uint8_t variable = 0;     // spectrum column, in CSV order
    double value = 0;              // strtod of the printed text
    friend bool operator==(const SpectrumException&, const SpectrumException&) = default;
};

struct SpectraRow {
    std::int64_t clockSeconds = 0;  // station clock, seconds since 1970-01-01 00:00:00
    double timeZone = 0;            // hours; UTC = clock - 3600 * timeZone
    std::vector<float> values;      // column-major: values[c * kWavelengths + j]
    std::vector<SpectrumException> exceptions;
    friend bool operator==(const SpectraRow&, const SpectraRow&) = default;
};

struct DaySpectra {
    std::vector<SpectraRow> rows;  // ascending clockSeconds, one per second
};

// Whole seconds of a clock time since 1970-01-01 (the fraction dropped, as
// the CSV's name drops it) and back.
std::int64_t ClockSeconds(const records::DateTime& time);
records::DateTime ClockTime(std::int64_t clockSeconds);

// The number of spectrum columns of a file of these columns.
std::size_t ColumnCount(outputs::SpectrumColumns columns);

// The row of a processed row that produced a spectrum; fails when a column
// does not hold kWavelengths values.
std::variant<SpectraRow, records::Error> SpectraRowOf(const records::ProcessedData& row,
                                                        outputs::SpectrumColumns columns);

// The spectrum CSV text of a row, byte for byte as quillon writes it.
std::variant<std::string, records::Error> SpectrumCsvText(const SpectraRow& row, outputs::SpectrumColumns columns);

// The rows of older with those of newer added: a row of newer replaces the
// row of older with its clock time, and a later row of newer an earlier one
// of the same time (as a CSV written again replaces the one before).
DaySpectra MergeRows(DaySpectra older, std::vector<SpectraRow> newer);

// The daily file of the clock date year-month-day below base.
std::filesystem::path DaySpectraPath(const std::filesystem::path& base, std::int64_t year, std::int64_t month,
                                     std::int64_t day, const instrument::Instrument& instrument);

}  // namespace spectra_file
