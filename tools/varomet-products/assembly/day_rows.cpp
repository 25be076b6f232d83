/*
 * Works out, for each row of a day's summary, where its spectrum lies, then reads it and derives
 * the row's air mass, Angstrom exponent, uncertainties and screening flag. SpectrumFilesOf runs
 * first and fills a DaySpectra whose per-row vectors share the index of the summary rows;
 * ReadDayRows then walks the same index and fetches each spectrum through ReadRowSpectrum. Missing
 * values arrive as -1 or as an absent column and become NaN before the calculations for
 * uncertainty and screening. A spectrum that cannot be used leaves its row in the series with NaN
 * or missing results, and the reason goes into RowFaults.
 */
#include "assembly/day_rows.h"

#include <cmath>
#include <map>
#include <optional>

#include <fmt/format.h>

#include "assembly/day_state.h"
#include "outputs/column_catalogue.h"
#include "outputs/spectrum_file.h"
#include "outputs/summary_table.h"
#include "reading/spectrum_reader.h"
#include "screening/angstrom_exponent.h"
#include "screening/cloud_screening.h"

namespace assembly {

namespace {

using outputs::Column;

// The standard uncertainties of row i of the day from its summary values
// and its spectrum file's columns (the direct columns: spectrum, AOD, ozone
// and water-vapour transmittance).
uncertainty::RowUncertainty rowUncertainty(const products_day::DaySeries& day, std::size_t i,
                                           const std::vector<std::vector<float>>& columns,
                                           const std::vector<double>& channels, const uncertainty::DayBudget& budget,
                                           bool direct) {
    const auto& summary = day.summary;
    // Column() gives header.size() for a column the summary lacks, so the index is checked before
    // use. An absent column and a stored -1 both come out as NaN, which keeps -1 from entering the
    // budget as a measurement.
    const auto value = [&](Column column) {
        const std::size_t c = summary.Column(column);
        const double v = c < summary.header.size() ? summary.rows[i].values[c] : NAN;
        return v == -1 ? NAN : v;
    };
    if (!direct) {
        return uncertainty::GlobalRowUncertainty(value(Column::Ghi), day.airMass[i], columns[0], channels, budget);
    }
    // The direct branch takes columns by position up to index 3, so a narrower spectrum gets the
    // missing uncertainty instead of a read past the end.
    if (columns.size() < 4) return uncertainty::MissingUncertainty();
    uncertainty::DirectRow row;
    row.airMass = day.airMass[i];
    row.pressureKpa = value(Column::AmbientPressure);
    row.ozoneDu = value(Column::Ozone);
    row.waterMm = value(Column::Water);
    row.dni = value(Column::Dni);
    for (std::size_t w = 0; w < outputs::kSummaryAodWavelengthsNm.size(); ++w)
        row.aod[w] = value(outputs::AodColumn(w));
    row.angstrom = day.angstrom[i];
    row.spectrum = columns[0];
    row.aodSpectrum = columns[1];
    row.ozoneTransmittance = columns[2];
    row.waterTransmittance = columns[3];
    return uncertainty::DirectRowUncertainty(row, channels, budget);
}

// What the screening needs of row i from the summary alone; sets the row's
// air mass (the summary's column, else 1/sin(elevation) above the horizon).
screening::ScreeningRow screeningRowOf(products_day::DaySeries& day, std::size_t i) {
    const auto& summary = day.summary;
    const auto& row = summary.rows[i];
    const std::size_t airMassColumn = summary.Column(Column::AirMass);
    // Elevation is indexed without a check: ProduceDay refuses a summary that lacks this column
    // before any row is read.
    const double elv = row.values[summary.Column(Column::Elevation)];
    day.airMass[i] = airMassColumn < summary.header.size() ? row.values[airMassColumn]
                     : elv > 0                             ? outputs::SummaryAirmass(elv)
                                                           : NAN;
    screening::ScreeningRow s;
    s.utcSeconds = row.utcSeconds;
    s.airMass = day.airMass[i];
    s.elevationDeg = elv;
    // Known only once the spectrum is read; ReadDayRows fills it in for direct instruments.
    s.angstrom = NAN;
    for (std::size_t w = 0; w < outputs::kSummaryAodWavelengthsNm.size(); ++w) {
        const std::size_t c = summary.Column(outputs::AodColumn(w));
        // NaN rather than -1, because ReadDayRows tests the 500 nm value with isfinite, and -1
        // would pass as a measured depth.
        s.aod[w] = c < summary.header.size() && row.values[c] != -1 ? row.values[c] : NAN;
    }
    return s;
}

// The spectrum file of row i, or nothing with the reason among faults.
std::optional<reading::SpectrumColumnsRead> rowSpectrum(const products_day::DaySeries& day, std::size_t i,
                                                        const reading::Station& station, DaySpectra& spectra,
                                                        const std::vector<std::string>& spectrumHeader,
                                                        const std::filesystem::path& summaryFile, RowFaults& faults) {
    const auto& path = spectra.paths[i];
    const auto& row = day.summary.rows[i];
    // An absent file is a note, not a problem: ProduceDay still records the day's state. If the
    // file turns up later, its identity changes the inputs text and the day is made again.
    if (spectra.identities[i] == "absent") {
        faults.notes.push_back(fmt::format("{}: no spectrum file {}; the row is flagged no_spectrum",
                                           summaryFile.string(), path.string()));
        return std::nullopt;
    }
    auto spectrum = ReadRowSpectrum(spectra, i);
    if (auto* e = std::get_if<records::Error>(&spectrum)) {
        faults.problems.push_back(e->text + "; the row of " + row.localText + " is flagged no_spectrum");
        return std::nullopt;
    }
    auto& columns = std::get<reading::SpectrumColumnsRead>(spectrum);
    // Names and order must both match, since the columns are used by position from here on.
    if (columns.header != spectrumHeader) {
        faults.problems.push_back(path.string() + ": line 1: not the spectrum columns of SN" +
                                  std::to_string(station.serial) + "; the row of " + row.localText +
                                  " is flagged no_spectrum");
        return std::nullopt;
    }
    // columns refers into the local variant, so without the move the whole spectrum would be
    // copied.
    return std::move(columns);
}

}  // namespace

DaySpectra SpectrumFilesOf(const reading::Station& station, const reading::DailySummary& summary,
                           std::size_t irradiance, const std::vector<std::string>& spectrumHeader) {
    const std::size_t n = summary.rows.size();
    DaySpectra spectra;
    spectra.paths.resize(n);
    spectra.identities.resize(n);
    spectra.dailyFile.assign(n, DaySpectra::kNone);
    spectra.dailyRow.assign(n, DaySpectra::kNone);
    std::map<std::filesystem::path, std::size_t> opened;  // daily file -> index in daily, or kNone
    for (std::size_t i = 0; i < n; ++i) {
        // The path stays empty, which is how ReadDayRows recognises a row without spectrum.
        // irradiance must be a valid column; ProduceDay checks it.
        if (summary.rows[i].values[irradiance] == -1) continue;
        const auto& local = summary.rows[i].local;
        const auto dailyPath = reading::DailySpectraPath(station.folder, local, station.instrument);
        // Only the first row of a clock date tries the daily file. If it is absent or unreadable
        // the entry stays kNone, so later rows of that date neither retry it nor report it again.
        auto [at, added] = opened.emplace(dailyPath, DaySpectra::kNone);
        if (added) {
            // The identity before the content, as for the summary.
            const std::string identity = IdentityText(dailyPath);
            // Recorded even when absent, so that a daily file appearing later changes the day's
            // inputs.
            spectra.dailyIdentities.push_back(dailyPath.string() + " " + identity);
            if (identity != "absent") {
                auto daily = reading::DailySpectra::Open(dailyPath, spectrumHeader);
                if (auto* e = std::get_if<records::Error>(&daily)) {
                    // The rows may still be read from their own files, but any problem makes
                    // ProduceDay drop the state, so the next run tries the daily file again.
                    spectra.problems.push_back(e->text + "; its rows are read from their spectrum files");
                } else {
                    // The size before the push is the index of the new element: 0 for the first
                    // file opened.
                    at->second = spectra.daily.size();
                    spectra.daily.push_back(std::move(std::get<reading::DailySpectra>(daily)));
                }
            }
        }
        records::ProcessedData stamp;
        stamp.Timestamp = local;
        // Set for rows found in a daily file too, as an empty path would mark them as having no
        // spectrum.
        spectra.paths[i] = outputs::SpectrumFilePath(station.folder, stamp, station.instrument);
        if (at->second != DaySpectra::kNone) {
            if (const auto row = spectra.daily[at->second].RowOf(local)) {
                spectra.dailyFile[i] = at->second;
                spectra.dailyRow[i] = *row;
                // No identity of its own is needed: the daily file's identity is already among
                // dailyIdentities.
                spectra.identities[i] = "daily";
                continue;
            }
        }
        spectra.identities[i] = IdentityText(spectra.paths[i]);
    }
    return spectra;
}

// Row i must have a non-empty path. From level 1.5 on, a row is fetched twice: for the screening
// and again when the NetCDF file is filled with the kept rows.
std::variant<reading::SpectrumColumnsRead, records::Error> ReadRowSpectrum(DaySpectra& spectra, std::size_t i) {
    if (spectra.dailyFile[i] != DaySpectra::kNone) return spectra.daily[spectra.dailyFile[i]].Row(spectra.dailyRow[i]);
    return reading::ReadSpectrumFile(spectra.paths[i]);
}

std::vector<std::string> ExpectedSpectrumHeader(const instrument::Instrument& instrument) {
    std::vector<std::string> header;
    for (Column c : outputs::SpectrumFileColumns(outputs::BatchSpectrumColumns(instrument)))
        header.emplace_back(outputs::Entry(c).header);
    return header;
}

RowFaults ReadDayRows(products_day::DaySeries& day, const reading::Station& station, DaySpectra& spectra,
                      const std::vector<std::string>& spectrumHeader, const uncertainty::UncertaintyInputs& inputs,
                      const std::filesystem::path& summaryFile, netcdf::NetcdfDay* netcdf) {
    const std::size_t n = day.summary.rows.size();
    day.hasSpectrum.assign(n, false);
    day.angstrom.assign(n, NAN);
    day.airMass.assign(n, NAN);
    const auto& channels = station.instrument.channels;
    // The budget is completed once, before the loop, because every row's uncertainty draws on it.
    uncertainty::DayBudget budget = uncertainty::DayBudgetOf(day.summary, channels.size(), station.direct, inputs);
    if (inputs.model) uncertainty::AddModelTerms(budget, channels);
    if (station.direct) uncertainty::PrepareAerosolGrid(budget, channels);
    day.uncertainty.assign(n, uncertainty::MissingUncertainty());
    RowFaults faults;
    faults.problems = spectra.problems;
    std::vector<screening::ScreeningRow> screening(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Comes before anything else in the loop: it sets the air mass that rowUncertainty reads,
        // and gives rows without spectrum their place in the screening.
        auto& s = screening[i] = screeningRowOf(day, i);
        if (spectra.paths[i].empty()) continue;
        const auto spectrum = rowSpectrum(day, i, station, spectra, spectrumHeader, summaryFile, faults);
        if (!spectrum) continue;
        ++day.spectrumFiles;
        day.hasSpectrum[i] = true;
        s.hasSpectrum = true;
        if (netcdf) netcdf->PutSpectra(i, spectrum->columns);
        if (station.direct) {
            // A spectrum can exist although the summary holds no 500 nm depth. With -1 there,
            // s.aod is NaN, the row counts as rejected and no exponent is fitted.
            s.rejectedByClearness = !std::isfinite(s.aod[screening::kAod500]);
            day.angstrom[i] = s.rejectedByClearness
                                  ? NAN
                                  : screening::AngstromExponent(spectrum->columns[1], reading::kFirstWavelengthNm);
            s.angstrom = day.angstrom[i];
        }
        // Must follow the Angstrom exponent, which rowUncertainty takes from day for direct
        // instruments.
        day.uncertainty[i] = rowUncertainty(day, i, spectrum->columns, channels, budget, station.direct);
    }
    // Runs after the loop because the screening takes the whole day's rows at once. A flag of 0
    // means the row passed.
    day.flags = station.direct ? screening::ScreenDirectDay(screening) : screening::ScreenGlobalDay(screening);
    return faults;
}

}  // namespace assembly
