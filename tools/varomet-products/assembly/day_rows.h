// The rows of one day: the spectrum file of each row that has one, read
// back with the identity it had before it was read (for the day's state);
// each row's air mass, Angstrom exponent and standard uncertainties; and the
// day's cloud screening.
//
// A spectrum file that cannot be read (missing, damaged, not a regular file,
// too large, other columns) costs its own row only: the row is flagged
// no_spectrum, and the failure is named among the day's problems.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "day/day_series.h"
#include "instrument/instrument.h"
#include "netcdf/netcdf_day.h"
#include "reading/daily_spectra.h"
#include "reading/station.h"
#include "uncertainty/uncertainty_budget.h"

namespace assembly {

// Where the spectrum of every row that has one is read (a row without
// spectrum has -1 as its broadband irradiance, at column irradiance): from
// the daily spectra file of its clock date when that file exists and holds
// the row (reading/daily_spectra.h), else from the row's spectrum file.
// Each file with its identity before reading (day_state.h); a row without
// spectrum has an empty path, a row in a daily file the identity "daily".
struct DaySpectra {
    std::vector<std::filesystem::path> paths;  // the rows' spectrum files
    std::vector<std::string> identities;
    static constexpr std::size_t kNone = SIZE_MAX;
    std::vector<std::size_t> dailyFile, dailyRow;  // per row: which daily file, which row of it; kNone: none
    std::vector<reading::DailySpectra> daily;      // the daily files, opened once
    std::vector<std::string> dailyIdentities;      // "<path> <identity>" of every daily file looked for
    std::vector<std::string> problems;             // daily files that exist but cannot be read
};
// spectrumHeader: the columns of the instrument (ExpectedSpectrumHeader).
DaySpectra SpectrumFilesOf(const reading::Station& station, const reading::DailySummary& summary,
                           std::size_t irradiance, const std::vector<std::string>& spectrumHeader);

// The spectrum of row i, from wherever SpectrumFilesOf found it.
std::variant<reading::SpectrumColumnsRead, records::Error> ReadRowSpectrum(DaySpectra& spectra, std::size_t i);

// The columns quillon writes into the spectrum files of this instrument.
std::vector<std::string> ExpectedSpectrumHeader(const instrument::Instrument& instrument);

// What became of the rows' spectrum files.
struct RowFaults {
    std::vector<std::string> problems;  // rows that lost their spectrum, each named with its file and why
    std::vector<std::string> notes;     // rows without spectrum file, for the log
};

// Reads every row's spectrum file (their columns must be spectrumHeader)
// into day: hasSpectrum, airMass, angstrom, uncertainty, spectrumFiles; hands
// each spectrum to netcdf when given; then screens the day (day.flags).
// summaryFile names the summary in the notes.
RowFaults ReadDayRows(products_day::DaySeries& day, const reading::Station& station, DaySpectra& spectra,
                      const std::vector<std::string>& spectrumHeader, const uncertainty::UncertaintyInputs& inputs,
                      const std::filesystem::path& summaryFile, netcdf::NetcdfDay* netcdf);

}  // namespace assembly
