/*
 * Turns one processed row into a spectrum CSV file, in two stages that can run apart. Preparing
 * works out the path and the text, or an error in the text's place, without writing; storing makes
 * the folders, replaces the file and reports a failure. The columns come from kFields, of which
 * each file layout uses a leading part. Errors travel as values to writeSpectrumText, the single
 * place that prints the failure line.
 */
#include "outputs/spectrum_file.h"

#include <array>
#include <cstdio>
#include <system_error>
#include <vector>

#include "file_safety/executable_folder.h"
#include "file_safety/make_folders.h"
#include "file_safety/replace_file.h"
#include "outputs/column_catalogue.h"
#include "outputs/csv_writer.h"
#include "outputs/number_format.h"

namespace outputs {

namespace {

// The record's field of each spectrum column, in the order written.
struct Field {
    Column column;
    // A pointer to member, applied to a row as row.*values, so one loop can serve all columns.
    std::vector<double> records::ProcessedData::*values;
};

// The order matters twice: it is the order in the file, and each layout takes the first
// columnCount entries. The irradiance must stay first because its length sets the number of lines,
// and the Rayleigh column last because only one layout has it.
constexpr std::array<Field, 5> kFields{{
    {Column::DirectSpectralIrradiance, &records::ProcessedData::Irr_spectrum},
    {Column::AodSpectrum, &records::ProcessedData::Aod_spectrum},
    {Column::OzoneTransmission, &records::ProcessedData::O3_spectrum},
    {Column::WaterTransmission, &records::ProcessedData::H2o_spectrum},
    {Column::RayleighTransmission, &records::ProcessedData::Rayleigh_transmission},
}};

std::size_t columnCount(SpectrumColumns columns) {
    switch (columns) {
        case SpectrumColumns::Direct: return 4;
        case SpectrumColumns::DirectRayleigh: return 5;
        case SpectrumColumns::Global: return 1;
    }
    // Reached only for a value outside the enumeration.
    return 1;
}

// The header of column c (the global spectrum's irradiance has its own entry).
std::string_view headerOf(SpectrumColumns columns, std::size_t c) {
    return Entry(SpectrumFileColumns(columns)[c]).header;
}

}  // namespace

std::vector<Column> SpectrumFileColumns(SpectrumColumns columns) {
    std::vector<Column> list;
    for (std::size_t c = 0; c < columnCount(columns); ++c) list.push_back(kFields[c].column);
    // The global file reads the same record field, Irr_spectrum, but its column has another
    // catalogue entry with its own variable and standard name.
    if (columns == SpectrumColumns::Global) list[0] = Column::GlobalSpectralIrradiance;
    return list;
}

// Returns the member pointer for column c, which must be below 5; the global irradiance needs no
// case of its own, as it shares field 0.
std::vector<double> records::ProcessedData::*SpectrumColumnField(std::size_t c) { return kFields[c].values; }

SpectrumColumns BatchSpectrumColumns(const instrument::Instrument& instrument) {
    if (instrument.kind == records::InstrumentKind::Global) return SpectrumColumns::Global;
    return instrument.rayleighSpectrumColumn ? SpectrumColumns::DirectRayleigh : SpectrumColumns::Direct;
}

// Checks the lengths before writing anything, so the result is either the complete text or an
// error, never a partial file. A row with no irradiance values gives the header line alone.
std::variant<std::string, records::Error> SpectrumFileText(const records::ProcessedData& row,
                                                             SpectrumColumns columns) {
    const std::size_t count = columnCount(columns);
    const std::size_t n = row.Irr_spectrum.size();
    // Starts at 1 because column 0 supplied n. Longer columns pass and their surplus is ignored; a
    // shorter one would be read past its end in the loop below.
    for (std::size_t c = 1; c < count; ++c) {
        if ((row.*kFields[c].values).size() < n) {
            return records::Error{"spectrum file: the column \"" + std::string(headerOf(columns, c)) + "\" holds " +
                                    std::to_string((row.*kFields[c].values).size()) + " values for " +
                                    std::to_string(n) + " wavelengths"};
        }
    }
    // Reserving up front avoids repeated growth: 4 columns and 10 wavelengths reserve 400 + 480 =
    // 880 characters, with 100 per header.
    std::string text;
    // Each value takes at most 11 characters ("-1.234E+100") and a separator.
    text.reserve(100 * count + n * count * 12);
    for (std::size_t c = 0; c < count; ++c) {
        if (c > 0) text += ',';
        AppendCsvField(text, headerOf(columns, c));
    }
    text += '\n';
    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t c = 0; c < count; ++c) {
            if (c > 0) text += ',';
            AppendE3(text, (row.*kFields[c].values)[j]);
        }
        text += '\n';
    }
    return text;
}

namespace {

// Takes the text or the error that replaced it, so failures in preparing and in writing end in the
// same report. On an error the file at path is not touched.
records::MaybeError writeSpectrumText(const std::filesystem::path& path,
                                        const std::variant<std::string, records::Error>& text,
                                        const BeforeFailureLine& beforeFailureLine) {
    records::MaybeError failure;
    if (auto* error = std::get_if<records::Error>(&text)) {
        failure = *error;
    } else {
        failure = file_safety::ReplaceFile(path, std::get<std::string>(text));
    }
    if (failure) {
        // An empty callback is allowed and skipped. It runs before the line is printed, so
        // whatever the caller has to put out first keeps its place.
        if (beforeFailureLine) beforeFailureLine();
        // The calling program of command mode reads this line as "no spectrum file".
        std::fputs("1\n", stdout);
        // Without the flush the line could sit in the buffer while a program reading through a
        // pipe waits for it.
        std::fflush(stdout);
    }
    return failure;
}

}  // namespace

// Makes no folders, unlike StorePreparedSpectrum, so the folder of path has to exist already.
records::MaybeError WriteSpectrumFile(const std::filesystem::path& path, const records::ProcessedData& row,
                                        SpectrumColumns columns, const BeforeFailureLine& beforeFailureLine) {
    return writeSpectrumText(path, SpectrumFileText(row, columns), beforeFailureLine);
}

// A row of 5 March 2024, 07:08:09, serial 12 with 3 digits, goes to folder 20240305 as
// 2024-03-05_07-08-09_VMET_Spectrum_SN012.csv. Names resolve to the second, so two rows of one
// instrument within the same second share a path.
std::filesystem::path SpectrumFilePath(const std::filesystem::path& base, const records::ProcessedData& row,
                                       const instrument::Instrument& instrument) {
    const auto& t = row.Timestamp;
    const std::string dateFolder = FormatZeroFilled(t.Year(), 4) + FormatZeroFilled(t.Month(), 2) +
                                   FormatZeroFilled(t.Day(), 2);
    const std::string name = FormatZeroFilled(t.Year(), 4) + "-" + FormatZeroFilled(t.Month(), 2) + "-" +
                             FormatZeroFilled(t.Day(), 2) + "_" + FormatZeroFilled(t.Hour(), 2) + "-" +
                             FormatZeroFilled(t.Minute(), 2) + "-" + FormatZeroFilled(t.Second(), 2) +
                             "_VMET_Spectrum_SN" +
                             FormatZeroFilled(instrument.serial, instrument.serialDigits) + ".csv";
    return base / "Processed Data" / std::string(instrument.folderWord) / "spectra" / dateFolder / name;
}

namespace {

PreparedSpectrum prepareIn(const std::filesystem::path& base, const records::ProcessedData& row,
                           const instrument::Instrument& instrument) {
    return {SpectrumFilePath(base, row, instrument), SpectrumFileText(row, BatchSpectrumColumns(instrument))};
}

}  // namespace

// Prepares and stores in one step under a base folder chosen by the caller.
records::MaybeError StoreSpectrumDataIn(const std::filesystem::path& base, const records::ProcessedData& row,
                                          const instrument::Instrument& instrument,
                                          const BeforeFailureLine& beforeFailureLine) {
    return StorePreparedSpectrum(prepareIn(base, row, instrument), beforeFailureLine);
}

// Uses the executable's folder as base. A text error is kept inside the result and reported only
// when it is stored.
PreparedSpectrum PrepareSpectrumData(const records::ProcessedData& row, const instrument::Instrument& instrument) {
    return prepareIn(file_safety::ExecutableFolder(), row, instrument);
}

records::MaybeError StorePreparedSpectrum(const PreparedSpectrum& spectrum,
                                            const BeforeFailureLine& beforeFailureLine) {
    // A folder that cannot be made fails the file with the folder's reason.
    if (auto error = file_safety::MakeFoldersFor(spectrum.path)) {
        // The folder's error takes the place of the text, so it wins over an error already held
        // there, and the failure line is still printed.
        return writeSpectrumText(spectrum.path, *error, beforeFailureLine);
    }
    return writeSpectrumText(spectrum.path, spectrum.text, beforeFailureLine);
}

records::MaybeError storeSpectrumData(const records::ProcessedData& row, const instrument::Instrument& instrument,
                                        const BeforeFailureLine& beforeFailureLine) {
    return StorePreparedSpectrum(PrepareSpectrumData(row, instrument), beforeFailureLine);
}

}  // namespace outputs
