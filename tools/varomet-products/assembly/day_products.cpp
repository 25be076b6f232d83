#include "assembly/day_products.h"

#include <optional>
#include <system_error>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "assembly/day_rows.h"
#include "assembly/day_state.h"
#include "assembly/other_levels.h"
#include "assembly/product_files.h"
#include "csv/screened_csv.h"
#include "netcdf/netcdf_day.h"
#include "outputs/column_catalogue.h"
#include "reading/spectrum_reader.h"
#include "records/version.h"

namespace assembly {

namespace {

// The rows of a screened day that passed the screening.
products_day::DaySeries screenedRows(const products_day::DaySeries& day) {
    products_day::DaySeries kept;
    kept.date = day.date;
    kept.summary.header = day.summary.header;
    kept.processingLevel = day.processingLevel;
    kept.calibrationOfDay = day.calibrationOfDay;
    kept.calibrationFilesOfDay = day.calibrationFilesOfDay;
    kept.calibrationMonitor = day.calibrationMonitor;
    kept.calibrationNote = day.calibrationNote;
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
                       const std::string& summaryIdentity, const DaySpectra& spectra,
                       const products_day::DaySeries& day, const DayOptions& options) {
    const uncertainty::UncertaintyInputs& inputs = options.uncertainty;
    std::string text = fmt::format(
        "varomet-products {}\nstation {} {} {} {}\nsummary {} {}\nlevel {}\ncalibration {}\n", records::VersionText(),
        station.serial, station.calibrationFile, station.calibrationDate, station.atmParamSha256,
        summaryFile.string(), summaryIdentity, day.processingLevel, day.calibrationOfDay);
    // The station's own files by their bytes (the site, the metadata, the
    // factors) and the calibration files a reprocessed day names.
    text += fmt::format("settings {}\nmetadata {}\ncalibration file {}\ncalibration files {}\n",
                        station.settingsSha256, station.metadataSha256, station.calibrationSha256,
                        fmt::join(day.calibrationFilesOfDay, " "));
    text += fmt::format("uncertainty {:.17g} {:.17g}\nspectra {}\n", fmt::join(inputs.calibration, " "),
                        inputs.pressureKpa, options.spectra);
    text += inputs.bands.empty() ? "bands triangle\n" : "bands station\n";
    if (!day.calibrationMonitor.empty() || !day.calibrationNote.empty())
        text += fmt::format("calibration monitor {}\ncalibration note {}\n", day.calibrationMonitor, day.calibrationNote);
    for (const auto& daily : spectra.dailyIdentities) text += "daily spectra " + daily + "\n";
    for (std::size_t i = 0; i < spectra.paths.size(); ++i)
        if (!spectra.paths[i].empty())
            text += "spectrum " + spectra.paths[i].string() + " " + spectra.identities[i] + "\n";
    return text;
}

// The day's date (its summary's name), the names of its products and what
// its level puts into them; returns the products' stem ("<date>_VMET_SN<serial>"
// and the level's suffix).
std::string nameDay(products_day::DaySeries& day, const reading::Station& station,
                    const std::filesystem::path& summaryFile, const std::filesystem::path& outputFolder,
                    const levels::DayLevel* level, DayWritten& written) {
    const std::string name = summaryFile.filename().string();
    day.date = name.substr(0, name.find('_'));
    const std::string stem = fmt::format("{}_VMET_SN{}", day.date, station.serial);
    const std::string suffix = level ? "_L" + levels::LevelNumber(level->level) : "";
    written.netcdf = outputFolder / (stem + suffix + ".nc");
    written.csv = outputFolder / (stem + (level ? suffix + ".csv" : "_screened.csv"));
    day.processingLevel = levels::LevelDescription(level ? level->level : levels::DataLevel::L10);
    if (level) {
        day.calibrationOfDay = level->calibration;
        day.calibrationFilesOfDay = level->calibrationFiles;
        day.calibrationMonitor = level->monitor;
        day.calibrationNote = level->calibrationNote;
    }
    return stem + suffix;
}

// How the NetCDF day is made: where the library creates it (the descriptor
// of the temporary file, never a name someone else could have taken), its
// published name, its spectrum columns and its sources.
struct NetcdfPlan {
    std::string createAt, name;
    std::vector<std::string> spectra;
    std::string sources;
};

// From level 1.5 on the file holds the screened rows only, known once the
// whole day is screened: it is defined then, and their spectra read again.
// day becomes its screened rows; nothing is made of a day without any.
records::MaybeError keepScreenedRows(products_day::DaySeries& day, const reading::Station& station,
                                     DaySpectra& spectra, const NetcdfPlan& plan,
                                     std::optional<netcdf::NetcdfDay>& netcdf) {
    products_day::DaySeries kept = screenedRows(day);
    if (!kept.summary.rows.empty()) {
        netcdf.emplace(plan.createAt, station, kept, plan.spectra, plan.sources, plan.name);
        for (std::size_t i = 0, k = 0; i < day.summary.rows.size(); ++i) {
            if (day.flags[i] != 0) continue;
            if (kept.hasSpectrum[k]) {
                auto spectrum = ReadRowSpectrum(spectra, i);
                if (auto* e = std::get_if<records::Error>(&spectrum)) return *e;
                netcdf->PutSpectra(k, std::get<reading::SpectrumColumnsRead>(spectrum).columns);
            }
            ++k;
        }
    }
    day = std::move(kept);
    return std::nullopt;
}

// Writes the day's products through temporary files and publishes them;
// written.netcdf and .csv are cleared when the level leaves no row.
records::MaybeError makeDay(products_day::DaySeries& day, const reading::Station& station,
                            const std::filesystem::path& summaryFile, DaySpectra& spectra,
                            const DayOptions& options, DayWritten& written) {
    auto netcdfTemp = TemporaryBeside(written.netcdf);
    if (auto* e = std::get_if<records::Error>(&netcdfTemp)) return *e;
    auto& netcdfFile = std::get<file_safety::TemporaryFile>(netcdfTemp);
    auto csvTemp = TemporaryBeside(written.csv);
    if (auto* e = std::get_if<records::Error>(&csvTemp)) return *e;
    auto& csvFile = std::get<file_safety::TemporaryFile>(csvTemp);

    const auto spectrumHeader = ExpectedSpectrumHeader(station.instrument);
    const NetcdfPlan plan{"/proc/self/fd/" + std::to_string(netcdfFile.fd()), written.netcdf.string(),
                          options.spectra ? spectrumHeader : std::vector<std::string>{},
                          fmt::format("from {} and the day's spectrum files of {}", summaryFile.filename().string(),
                                      station.folder.string())};
    const bool screenedOnly = options.level && options.level->level != levels::DataLevel::L10;
    std::optional<netcdf::NetcdfDay> netcdf;
    if (!screenedOnly) netcdf.emplace(plan.createAt, station, day, plan.spectra, plan.sources, plan.name);

    RowFaults faults = ReadDayRows(day, station, spectra, spectrumHeader, options.uncertainty, summaryFile,
                                   netcdf ? &*netcdf : nullptr);
    written.notes = std::move(faults.notes);
    written.problems = std::move(faults.problems);
    for (auto f : day.flags) written.screened += f == 0;
    if (screenedOnly) {
        if (auto e = keepScreenedRows(day, station, spectra, plan, netcdf)) return e;
        if (day.summary.rows.empty()) {
            written.netcdf.clear();
            written.csv.clear();
            return std::nullopt;
        }
    }
    if (auto e = netcdf->Finish(day)) return e;
    if (auto e = csvFile.Write(csv::ScreenedCsvText(day, station.direct))) return e;
    if (auto e = Publish(netcdfFile, written.netcdf)) return e;
    return Publish(csvFile, written.csv);
}

// With a level, the day's products at the levels it did not reach this
// time, and at its own when the level left it no row (other_levels.h).
records::MaybeError removeOtherLevels(const std::filesystem::path& outputFolder, const reading::Station& station,
                                      const products_day::DaySeries& day, const levels::DayLevel* level,
                                      DayWritten& written) {
    if (!level) return std::nullopt;
    std::optional<levels::DataLevel> keep;
    if (!written.netcdf.empty()) keep = level->level;
    auto removed = RemoveDayLevels(outputFolder, fmt::format("{}_VMET_SN{}", day.date, station.serial), keep);
    if (auto* e = std::get_if<records::Error>(&removed)) return *e;
    written.removed = std::move(std::get<std::vector<std::string>>(removed));
    return std::nullopt;
}

}  // namespace

std::variant<DayWritten, records::Error> ProduceDay(const reading::Station& station,
                                                    const std::filesystem::path& summaryFile,
                                                    const std::filesystem::path& outputFolder,
                                                    const DayOptions& options) {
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

    const auto& header = day.summary.header;
    const std::size_t irradiance = day.summary.Column(station.direct ? outputs::Column::Dni : outputs::Column::Ghi);
    if (day.summary.Column(outputs::Column::Elevation) == header.size() || irradiance == header.size())
        return records::Error{summaryFile.string() + ": line 1: not a summary of SN" + std::to_string(station.serial)};

    const std::string stem = nameDay(day, station, summaryFile, outputFolder, options.level, written);
    const std::vector<std::filesystem::path> productFiles{written.netcdf, written.csv};
    DaySpectra spectra = SpectrumFilesOf(station, day.summary, irradiance, ExpectedSpectrumHeader(station.instrument));
    const auto stateFile = StateFileOf(outputFolder, stem);
    const std::string inputs = TextSha256(inputsText(station, summaryFile, summaryIdentity, spectra, day, options));
    if (!options.force && UpToDate(stateFile, inputs, productFiles)) {
        written.unchanged = true;
        if (auto e = removeOtherLevels(outputFolder, station, day, options.level, written)) return *e;
        return written;
    }

    if (auto e = makeDay(day, station, summaryFile, spectra, options, written)) return *e;
    if (auto e = removeOtherLevels(outputFolder, station, day, options.level, written)) return *e;
    if (written.netcdf.empty()) return written;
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
