#include "day_products.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "angstrom_exponent.h"
#include "cloud_screening.h"
#include "netcdf_day.h"
#include "outputs/spectrum_file.h"
#include "outputs/summary_table.h"
#include "screened_csv.h"
#include "spectrum_reader.h"

namespace products {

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

records::MaybeError writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) return records::Error{"cannot write " + path.string()};
    return std::nullopt;
}

// Removes the temporary files of a day unless the day completed.
struct PartFiles {
    std::vector<std::filesystem::path> paths;
    bool completed = false;
    ~PartFiles() {
        std::error_code ec;
        if (!completed)
            for (const auto& p : paths) std::filesystem::remove(p, ec);
    }
};

// The rows of a screened day that passed the screening.
DaySeries screenedRows(const DaySeries& day) {
    DaySeries kept;
    kept.date = day.date;
    kept.summary.header = day.summary.header;
    kept.processingLevel = day.processingLevel;
    kept.calibrationOfDay = day.calibrationOfDay;
    for (std::size_t i = 0; i < day.flags.size(); ++i) {
        if (day.flags[i] != 0) continue;
        kept.summary.rows.push_back(day.summary.rows[i]);
        kept.hasSpectrum.push_back(day.hasSpectrum[i]);
        kept.angstrom.push_back(day.angstrom[i]);
        kept.airMass.push_back(day.airMass[i]);
        kept.flags.push_back(0);
    }
    return kept;
}

std::filesystem::path spectrumPath(const Station& station, const SummaryRow& row) {
    records::ProcessedData stamp;
    stamp.Timestamp = row.local;
    return outputs::SpectrumFilePath(station.folder, stamp, station.instrument);
}

records::MaybeError moveInto(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    if (ec) return records::Error{"cannot rename " + from.string() + " to " + to.string() + ": " + ec.message()};
    return std::nullopt;
}

}  // namespace

std::variant<DayWritten, records::Error> ProduceDay(const Station& station, const std::filesystem::path& summaryFile,
                                                      const std::filesystem::path& outputFolder,
                                                      const DayLevel* level) {
    auto read = ReadDailySummary(summaryFile);
    if (auto* e = std::get_if<records::Error>(&read)) return *e;
    DaySeries day;
    day.summary = std::move(std::get<DailySummary>(read));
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
    std::error_code ec;
    std::filesystem::create_directories(outputFolder, ec);
    if (ec) return records::Error{"cannot create " + outputFolder.string() + ": " + ec.message()};
    const std::string suffix = level ? "_L" + LevelNumber(level->level) : "";
    const std::string csvName = stem + (level ? suffix + ".csv" : "_screened.csv");
    written.netcdf = outputFolder / (stem + suffix + ".nc");
    written.csv = outputFolder / csvName;
    const auto netcdfPart = outputFolder / (stem + suffix + ".nc.part");
    const auto csvPart = outputFolder / (csvName + ".part");
    PartFiles parts{{netcdfPart, csvPart}};
    day.processingLevel = LevelDescription(level ? level->level : DataLevel::L10);
    if (level) day.calibrationOfDay = level->calibration;
    // From level 1.5 on the file holds the screened rows only, known once the
    // whole day is screened: it is defined then, and their spectra read again.
    const bool screenedOnly = level && level->level != DataLevel::L10;

    const auto spectrumHeader = expectedSpectrumHeader(station.instrument);
    const std::string sources = fmt::format("from {} and the day's spectrum files of {}",
                                            summaryFile.filename().string(), station.folder.string());
    std::optional<NetcdfDay> netcdf;
    if (!screenedOnly) netcdf.emplace(netcdfPart, station, day, spectrumHeader, sources);

    std::vector<ScreeningRow> screening(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& row = day.summary.rows[i];
        const double elv = row.values[elevation];
        day.airMass[i] = airMassColumn < header.size() ? row.values[airMassColumn]
                         : elv > 0                     ? outputs::SummaryAirmass(elv)
                                                       : NAN;
        auto& s = screening[i];
        s.utcSeconds = row.utcSeconds;
        s.airMass = day.airMass[i];
        s.angstrom = NAN;
        for (std::size_t w = 0; w < kAodWavelengths.size(); ++w) {
            const std::size_t c = day.summary.Column(fmt::format("AOD {} nm", kAodWavelengths[w]));
            s.aod[w] = c < header.size() && row.values[c] != -1 ? row.values[c] : NAN;
        }
        // A row without a spectrum has -1 as its broadband irradiance.
        if (row.values[irradiance] == -1) continue;

        const auto path = spectrumPath(station, row);
        if (!std::filesystem::exists(path, ec)) {
            std::fprintf(stderr, "varomet-products: %s: no spectrum file %s; the row is flagged no_spectrum\n",
                         summaryFile.string().c_str(), path.string().c_str());
            continue;
        }
        auto spectrum = ReadSpectrumFile(path);
        if (auto* e = std::get_if<records::Error>(&spectrum)) return *e;
        const auto& columns = std::get<SpectrumColumnsRead>(spectrum);
        if (columns.header != spectrumHeader)
            return records::Error{path.string() + ": line 1: not the spectrum columns of SN" +
                                    std::to_string(station.serial)};
        ++day.spectrumFiles;
        day.hasSpectrum[i] = true;
        s.hasSpectrum = true;
        if (netcdf) netcdf->PutSpectra(i, columns.columns);
        if (station.direct) {
            s.rejectedByClearness = !std::isfinite(s.aod[kAod500]);
            day.angstrom[i] = s.rejectedByClearness ? NAN : AngstromExponent(columns.columns[1], kFirstWavelengthNm);
            s.angstrom = day.angstrom[i];
        }
    }
    day.flags = station.direct ? ScreenDirectDay(screening) : ScreenGlobalDay(screening);
    for (auto f : day.flags) written.screened += f == 0;

    if (screenedOnly) {
        DaySeries kept = screenedRows(day);
        if (kept.summary.rows.empty()) return DayWritten{{}, {}, written.rows, 0};
        netcdf.emplace(netcdfPart, station, kept, spectrumHeader, sources);
        for (std::size_t i = 0; i < kept.summary.rows.size(); ++i) {
            if (!kept.hasSpectrum[i]) continue;
            auto spectrum = ReadSpectrumFile(spectrumPath(station, kept.summary.rows[i]));
            if (auto* e = std::get_if<records::Error>(&spectrum)) return *e;
            netcdf->PutSpectra(i, std::get<SpectrumColumnsRead>(spectrum).columns);
        }
        day = std::move(kept);
    }
    if (auto e = netcdf->Finish(day)) return *e;
    if (auto e = writeText(csvPart, ScreenedCsvText(day, station.direct))) return *e;
    if (auto e = moveInto(netcdfPart, written.netcdf)) return *e;
    if (auto e = moveInto(csvPart, written.csv)) return *e;
    parts.completed = true;
    return written;
}

}  // namespace products
