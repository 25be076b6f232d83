#include "assembly/day_products.h"

#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <system_error>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "assembly/day_state.h"
#include "csv/screened_csv.h"
#include "file_safety/folder_search.h"
#include "file_safety/replace_file.h"
#include "netcdf/netcdf_day.h"
#include "outputs/spectrum_file.h"
#include "outputs/summary_table.h"
#include "reading/spectrum_reader.h"
#include "records/version.h"
#include "screening/angstrom_exponent.h"
#include "screening/cloud_screening.h"
#include "uncertainty/uncertainty_budget.h"

namespace assembly {

namespace {

// The columns quillon writes into the spectrum files of this instrument.
std::vector<std::string> expectedSpectrumHeader(const instrument::Instrument& instrument) {
    std::vector<std::string> header{"Spectral irradiance from 280-4000nm (W/m2/nm)"};
    const auto columns = outputs::BatchSpectrumColumns(instrument);
    if (columns != outputs::SpectrumColumns::Global) {
        for (const char* h : {"Aerosol optical depth", "Ozone transmission", "Water vapour transmission"})
            header.emplace_back(h);
        if (columns == outputs::SpectrumColumns::DirectRayleigh)
            header.emplace_back("Rayleigh scattering transmission");
    }
    return header;
}

// The products' temporary files: "<product>.<8 random characters>.tmp"
// (file_safety::TemporaryFile), and the ".part" names of earlier versions.
const char* const kTemporaryPatterns[] = {
    "*_VMET_SN*.nc.????????.tmp", "*_VMET_SN*.csv.????????.tmp", ".*_VMET_SN*.inputs.????????.tmp",
    "*_VMET_SN*.nc.part",         "*_VMET_SN*.csv.part",
};

// Publishes a finished temporary file under its name. The name must still
// hold the file this program made: one removed or replaced there in the
// meantime (by someone who may write into the folder) is not renamed into
// place.
records::MaybeError publish(file_safety::TemporaryFile& temp, const std::filesystem::path& target) {
    struct stat made {}, named {};
    if (::fstat(temp.fd(), &made) != 0 || ::lstat(temp.path().c_str(), &named) != 0 ||
        made.st_dev != named.st_dev || made.st_ino != named.st_ino)
        return records::Error{"write " + target.string() + ": its temporary file " + temp.path().string() +
                                " was removed or replaced while it was written"};
    return temp.RenameOver(file_safety::Durability::Renamed);
}

std::variant<file_safety::TemporaryFile, records::Error> temporaryBeside(const std::filesystem::path& target) {
    return file_safety::TemporaryFile::Beside(target, 0644);
}

// The rows of a screened day that passed the screening.
products_day::DaySeries screenedRows(const products_day::DaySeries& day) {
    products_day::DaySeries kept;
    kept.date = day.date;
    kept.summary.header = day.summary.header;
    kept.processingLevel = day.processingLevel;
    kept.calibrationOfDay = day.calibrationOfDay;
    kept.calibrationFilesOfDay = day.calibrationFilesOfDay;
    for (std::size_t i = 0; i < day.flags.size(); ++i) {
        if (day.flags[i] != 0) continue;
        kept.summary.rows.push_back(day.summary.rows[i]);
        kept.hasSpectrum.push_back(day.hasSpectrum[i]);
        kept.angstrom.push_back(day.angstrom[i]);
        kept.airMass.push_back(day.airMass[i]);
        kept.flags.push_back(0);
        kept.uncertainty.push_back(day.uncertainty[i]);
    }
    return kept;
}

// The inputs of a day as text, for the state (day_state.h): what was read
// the level asked for with the calibration of the day it reached, the
// uncertainty budget's inputs and whether the spectra are written.
std::string inputsText(const reading::Station& station, const std::filesystem::path& summaryFile,
                       const std::string& summaryIdentity, const std::vector<std::filesystem::path>& spectra,
                       const std::vector<std::string>& spectrumIdentities, const products_day::DaySeries& day,
                       const DayOptions& options) {
    const uncertainty::UncertaintyInputs& inputs = options.uncertainty;
    std::string text = fmt::format("varomet-products {}\nstation {} {} {} {}\nsummary {} {}\nlevel {}\ncalibration {}\n",
                                   records::VersionText(), station.serial, station.calibrationFile,
                                   station.calibrationDate, station.atmParamSha256, summaryFile.string(),
                                   summaryIdentity, day.processingLevel, day.calibrationOfDay);
    text += fmt::format("uncertainty {:.17g} {:.17g}\nspectra {}\n", fmt::join(inputs.calibration, " "),
                        inputs.pressureKpa, options.spectra);
    text += inputs.bands.empty() ? "bands triangle\n" : "bands station\n";
    for (std::size_t i = 0; i < spectra.size(); ++i)
        if (!spectra[i].empty()) text += "spectrum " + spectra[i].string() + " " + spectrumIdentities[i] + "\n";
    return text;
}

// The standard uncertainties of row i of the day from its summary values
// and its spectrum file's columns (the direct columns: spectrum, AOD, ozone
// and water-vapour transmittance).
uncertainty::RowUncertainty rowUncertainty(const products_day::DaySeries& day, std::size_t i, const std::vector<std::vector<float>>& columns,
                              const std::vector<double>& channels, const uncertainty::DayBudget& budget, bool direct) {
    const auto& summary = day.summary;
    const auto value = [&](const char* header) {
        const std::size_t c = summary.Column(header);
        const double v = c < summary.header.size() ? summary.rows[i].values[c] : NAN;
        return v == -1 ? NAN : v;
    };
    if (!direct) return uncertainty::GlobalRowUncertainty(value("Global irradiance (W/m2)"), columns[0], channels, budget);
    if (columns.size() < 4) return uncertainty::MissingUncertainty();
    uncertainty::DirectRow row;
    row.airMass = day.airMass[i];
    row.pressureKpa = value("Ambient pressure (kPa)");
    row.ozoneDu = value("O3 (DU)");
    row.waterMm = value("H2O (mm)");
    row.dni = value("DNI (W/m2)");
    for (std::size_t w = 0; w < screening::kAodWavelengths.size(); ++w) {
        row.aod[w] = value(fmt::format("AOD {} nm", screening::kAodWavelengths[w]).c_str());
    }
    row.angstrom = day.angstrom[i];
    row.spectrum = columns[0];
    row.aodSpectrum = columns[1];
    row.ozoneTransmittance = columns[2];
    row.waterTransmittance = columns[3];
    return uncertainty::DirectRowUncertainty(row, channels, budget);
}

}  // namespace

std::size_t RemoveStaleTemporaryFiles(const std::filesystem::path& outputFolder) {
    std::size_t removed = 0;
    for (const char* pattern : kTemporaryPatterns) {
        auto names = file_safety::FindFiles(outputFolder, pattern);
        if (auto* found = std::get_if<std::vector<std::string>>(&names))
            for (const auto& n : *found) removed += ::unlink((outputFolder / n).c_str()) == 0;
    }
    return removed;
}

std::variant<DayWritten, records::Error> ProduceDay(const reading::Station& station, const std::filesystem::path& summaryFile,
                                                      const std::filesystem::path& outputFolder,
                                                      const DayOptions& options) {
    const levels::DayLevel* level = options.level;
    // The identity before the content: a summary rewritten while it is read
    // then differs from the recorded identity and is remade by the next run.
    const std::string summaryIdentity = IdentityText(summaryFile);
    auto read = reading::ReadDailySummary(summaryFile);
    if (auto* e = std::get_if<records::Error>(&read)) return *e;
    products_day::DaySeries day;
    day.summary = std::move(std::get<reading::DailySummary>(read));
    DayWritten written;
    written.rows = day.summary.rows.size();
    if (day.summary.rows.empty()) return written;  // a raw file that held only its header

    const std::string name = summaryFile.filename().string();
    day.date = name.substr(0, name.find('_'));
    const std::size_t n = day.summary.rows.size();
    day.hasSpectrum.assign(n, false);
    day.angstrom.assign(n, NAN);
    day.airMass.assign(n, NAN);

    const auto& header = day.summary.header;
    const std::size_t elevation = day.summary.Column("Elevation (deg)");
    const std::size_t airMassColumn = day.summary.Column("Air mass");
    const std::size_t irradiance = day.summary.Column(station.direct ? "DNI (W/m2)" : "Global irradiance (W/m2)");
    if (elevation == header.size() || irradiance == header.size())
        return records::Error{summaryFile.string() + ": line 1: not a summary of SN" +
                                std::to_string(station.serial)};

    const std::string stem = fmt::format("{}_VMET_SN{}", day.date, station.serial);
    const std::string suffix = level ? "_L" + levels::LevelNumber(level->level) : "";
    written.netcdf = outputFolder / (stem + suffix + ".nc");
    written.csv = outputFolder / (stem + (level ? suffix + ".csv" : "_screened.csv"));
    day.processingLevel = levels::LevelDescription(level ? level->level : levels::DataLevel::L10);
    if (level) {
        day.calibrationOfDay = level->calibration;
        day.calibrationFilesOfDay = level->calibrationFiles;
    }
    // From level 1.5 on the file holds the screened rows only, known once the
    // whole day is screened: it is defined then, and their spectra read again.
    const bool screenedOnly = level && level->level != levels::DataLevel::L10;
    const std::vector<std::filesystem::path> productFiles{written.netcdf, written.csv};

    // The spectrum file of every row that has one (a row without spectrum
    // has -1 as its broadband irradiance), with its identity before reading.
    std::vector<std::filesystem::path> spectra(n);
    std::vector<std::string> spectrumIdentities(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (day.summary.rows[i].values[irradiance] == -1) continue;
        records::ProcessedData stamp;
        stamp.Timestamp = day.summary.rows[i].local;
        spectra[i] = outputs::SpectrumFilePath(station.folder, stamp, station.instrument);
        spectrumIdentities[i] = IdentityText(spectra[i]);
    }
    const auto stateFile = StateFileOf(outputFolder, stem + suffix);
    const std::string inputs =
        TextSha256(inputsText(station, summaryFile, summaryIdentity, spectra, spectrumIdentities, day, options));
    if (!options.force && UpToDate(stateFile, inputs, productFiles)) {
        written.unchanged = true;
        return written;
    }

    auto netcdfTemp = temporaryBeside(written.netcdf);
    if (auto* e = std::get_if<records::Error>(&netcdfTemp)) return *e;
    auto& netcdfFile = std::get<file_safety::TemporaryFile>(netcdfTemp);
    auto csvTemp = temporaryBeside(written.csv);
    if (auto* e = std::get_if<records::Error>(&csvTemp)) return *e;
    auto& csvFile = std::get<file_safety::TemporaryFile>(csvTemp);

    const auto spectrumHeader = expectedSpectrumHeader(station.instrument);
    // The library creates the file through the descriptor of the temporary
    // file made above, never by a name someone else could have taken.
    const std::string netcdfPath = "/proc/self/fd/" + std::to_string(netcdfFile.fd());
    const std::string sources = fmt::format("from {} and the day's spectrum files of {}",
                                            summaryFile.filename().string(), station.folder.string());
    std::optional<netcdf::NetcdfDay> netcdf;
    const std::vector<std::string> netcdfSpectra = options.spectra ? spectrumHeader : std::vector<std::string>{};
    if (!screenedOnly) netcdf.emplace(netcdfPath, station, day, netcdfSpectra, sources, written.netcdf.string());

    const auto& channels = station.instrument.channels;
    const uncertainty::DayBudget budget = uncertainty::DayBudgetOf(day.summary, channels.size(), station.direct, options.uncertainty);
    day.uncertainty.assign(n, uncertainty::MissingUncertainty());

    std::vector<screening::ScreeningRow> screening(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& row = day.summary.rows[i];
        const double elv = row.values[elevation];
        day.airMass[i] = airMassColumn < header.size() ? row.values[airMassColumn]
                         : elv > 0                     ? outputs::SummaryAirmass(elv)
                                                       : NAN;
        auto& s = screening[i];
        s.utcSeconds = row.utcSeconds;
        s.airMass = day.airMass[i];
        s.elevationDeg = elv;
        s.angstrom = NAN;
        for (std::size_t w = 0; w < screening::kAodWavelengths.size(); ++w) {
            const std::size_t c = day.summary.Column(fmt::format("AOD {} nm", screening::kAodWavelengths[w]));
            s.aod[w] = c < header.size() && row.values[c] != -1 ? row.values[c] : NAN;
        }
        if (spectra[i].empty()) continue;
        const auto& path = spectra[i];
        if (spectrumIdentities[i] == "absent") {
            written.notes.push_back(fmt::format("{}: no spectrum file {}; the row is flagged no_spectrum",
                                                summaryFile.string(), path.string()));
            continue;
        }
        auto spectrum = reading::ReadSpectrumFile(path);
        if (auto* e = std::get_if<records::Error>(&spectrum)) {
            written.problems.push_back(e->text + "; the row of " + row.localText + " is flagged no_spectrum");
            continue;
        }
        const auto& columns = std::get<reading::SpectrumColumnsRead>(spectrum);
        if (columns.header != spectrumHeader) {
            written.problems.push_back(path.string() + ": line 1: not the spectrum columns of SN" +
                                       std::to_string(station.serial) + "; the row of " + row.localText +
                                       " is flagged no_spectrum");
            continue;
        }
        ++day.spectrumFiles;
        day.hasSpectrum[i] = true;
        s.hasSpectrum = true;
        if (netcdf) netcdf->PutSpectra(i, columns.columns);
        if (station.direct) {
            s.rejectedByClearness = !std::isfinite(s.aod[screening::kAod500]);
            day.angstrom[i] = s.rejectedByClearness ? NAN : screening::AngstromExponent(columns.columns[1], reading::kFirstWavelengthNm);
            s.angstrom = day.angstrom[i];
        }
        day.uncertainty[i] = rowUncertainty(day, i, columns.columns, channels, budget, station.direct);
    }
    day.flags = station.direct ? screening::ScreenDirectDay(screening) : screening::ScreenGlobalDay(screening);
    for (auto f : day.flags) written.screened += f == 0;

    if (screenedOnly) {
        products_day::DaySeries kept = screenedRows(day);
        if (kept.summary.rows.empty()) {
            written.netcdf.clear();
            written.csv.clear();
            return written;
        }
        netcdf.emplace(netcdfPath, station, kept, netcdfSpectra, sources, written.netcdf.string());
        for (std::size_t i = 0, k = 0; i < n; ++i) {
            if (day.flags[i] != 0) continue;
            if (kept.hasSpectrum[k]) {
                auto spectrum = reading::ReadSpectrumFile(spectra[i]);
                if (auto* e = std::get_if<records::Error>(&spectrum)) return *e;
                netcdf->PutSpectra(k, std::get<reading::SpectrumColumnsRead>(spectrum).columns);
            }
            ++k;
        }
        day = std::move(kept);
    }
    if (auto e = netcdf->Finish(day)) return *e;
    if (auto e = csvFile.Write(csv::ScreenedCsvText(day, station.direct))) return *e;
    if (auto e = publish(netcdfFile, written.netcdf)) return *e;
    if (auto e = publish(csvFile, written.csv)) return *e;
    // A day with an unreadable spectrum file is made again by the next run.
    if (written.problems.empty()) {
        if (auto e = RecordState(stateFile, inputs, productFiles)) return *e;
    } else {
        std::error_code ec;
        std::filesystem::remove(stateFile, ec);
    }
    return written;
}

}  // namespace assembly
