// Spectrum files: the solar spectrum of one row on the 1 nm grid from 280 nm,
// and for the direct instrument its aerosol optical depth and ozone and
// water-vapour transmittances, one line per wavelength, every value "%.3E".
//
// Batch mode writes them to
//   <executable folder>/Processed Data/<Direct|Global>/spectra/<YYYYMMDD>/
//     <YYYY-MM-DD_hh-mm-ss>_VMET_Spectrum_SN<serial>.csv
// command mode to the path the calling program names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "instrument/instrument.h"
#include "outputs/column_catalogue.h"
#include "records/error.h"
#include "records/records.h"

namespace outputs {

enum class SpectrumColumns {
    Direct,          // irradiance, aerosol optical depth, ozone and water-vapour transmittance
    DirectRayleigh,  // the four direct columns and the Rayleigh transmittance (serial 145)
    Global,          // irradiance only
};

// The catalogue's columns of a spectrum file, in the order written
// (column_catalogue.h).
std::vector<Column> SpectrumFileColumns(SpectrumColumns columns);

// The record's field of spectrum column c (0-based, in the order written;
// the irradiance is column 0 of every kind).
std::vector<double> records::ProcessedData::*SpectrumColumnField(std::size_t c);

// The columns batch mode writes for the instrument.
SpectrumColumns BatchSpectrumColumns(const instrument::Instrument& instrument);

// The file's text: the header line, then one line per element of Irr_spectrum.
// The other arrays of the columns must be at least as long.
std::variant<std::string, records::Error> SpectrumFileText(const records::ProcessedData& row,
                                                             SpectrumColumns columns);

// Called before the line holding "1" of a failed write, so that a caller
// drawing on the console (the batch progress bar) can end its line first.
using BeforeFailureLine = std::function<void()>;

// Writes the spectrum file at path (the folder must exist), replacing any file
// of that name. On failure writes a line holding "1" to standard output and
// returns the failure.
records::MaybeError WriteSpectrumFile(const std::filesystem::path& path, const records::ProcessedData& row,
                                        SpectrumColumns columns, const BeforeFailureLine& beforeFailureLine = {});

// The batch spectrum file of a row below base (the executable's folder).
std::filesystem::path SpectrumFilePath(const std::filesystem::path& base, const records::ProcessedData& row,
                                       const instrument::Instrument& instrument);

// Writes the batch spectrum file of row below base, creating its folders.
records::MaybeError StoreSpectrumDataIn(const std::filesystem::path& base, const records::ProcessedData& row,
                                          const instrument::Instrument& instrument,
                                          const BeforeFailureLine& beforeFailureLine = {});

// A batch spectrum file made ready on any thread (the text is most of the
// work) and written later by the batch's main flow, in row order.
struct PreparedSpectrum {
    std::filesystem::path path;
    std::variant<std::string, records::Error> text;
};

// The batch spectrum file of row below the executable's folder, not yet written.
PreparedSpectrum PrepareSpectrumData(const records::ProcessedData& row, const instrument::Instrument& instrument);

// Writes a prepared spectrum file, creating its folders; fails as
// WriteSpectrumFile does.
records::MaybeError StorePreparedSpectrum(const PreparedSpectrum& spectrum,
                                            const BeforeFailureLine& beforeFailureLine = {});

// The batch spectrum file of a row that produced a spectrum, below the
// executable's folder.
records::MaybeError storeSpectrumData(const records::ProcessedData& row, const instrument::Instrument& instrument,
                                        const BeforeFailureLine& beforeFailureLine = {});

}  // namespace outputs
