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
#include <filesystem>
#include <string>
#include <vector>

#include "day/day_series.h"
#include "instrument/instrument.h"
#include "netcdf/netcdf_day.h"
#include "reading/station.h"
#include "uncertainty/uncertainty_budget.h"

namespace assembly {

// The spectrum file of every row that has one (a row without spectrum has
// -1 as its broadband irradiance, at column irradiance), with its identity
// before reading (day_state.h); an empty path for a row without.
struct DaySpectra {
    std::vector<std::filesystem::path> paths;
    std::vector<std::string> identities;
};
DaySpectra SpectrumFilesOf(const reading::Station& station, const reading::DailySummary& summary,
                           std::size_t irradiance);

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
RowFaults ReadDayRows(products_day::DaySeries& day, const reading::Station& station, const DaySpectra& spectra,
                      const std::vector<std::string>& spectrumHeader, const uncertainty::UncertaintyInputs& inputs,
                      const std::filesystem::path& summaryFile, netcdf::NetcdfDay* netcdf);

}  // namespace assembly
