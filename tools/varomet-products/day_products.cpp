/*
 * Makes the two products of one day, a NetCDF file and a screened CSV, from a daily summary and
 * the spectrum files its rows lead to. ProduceDay fills a DaySeries row by row, along with a
 * parallel list of ScreeningRow that the screening turns into flags after the last row. Both
 * products are written under temporary names and renamed at the end; PartFiles removes the
 * temporaries when the day ends before that.
 */
#include "day_products.h"

#include <cmath>
#include <cstdio>
#include <fstream>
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
    // The order matters: ProduceDay compares this list whole with the header of each spectrum file
    // it reads, and takes the Angstrom exponent from index 1, the aerosol optical depth.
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
    // Closing before the test flushes the buffer, so a full disk that shows only at the last write
    // still comes back as an Error.
    out.close();
    if (!out) return records::Error{"cannot write " + path.string()};
    return std::nullopt;
}

// Removes the temporary files of a day unless the day completed.
struct PartFiles {
    std::vector<std::filesystem::path> paths;
    bool completed = false;
    // The error_code overload reports a failed removal without throwing from the destructor, and a
    // path never created or already renamed away is no error.
    ~PartFiles() {
        std::error_code ec;
        if (!completed)
            for (const auto& p : paths) std::filesystem::remove(p, ec);
    }
};

records::MaybeError moveInto(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    if (ec) return records::Error{"cannot rename " + from.string() + " to " + to.string() + ": " + ec.message()};
    return std::nullopt;
}

}  // namespace

std::variant<DayWritten, records::Error> ProduceDay(const Station& station, const std::filesystem::path& summaryFile,
                                                      const std::filesystem::path& outputFolder, bool spectra) {
    auto read = ReadDailySummary(summaryFile);
    if (auto* e = std::get_if<records::Error>(&read)) return *e;
    DaySeries day;
    day.summary = std::move(std::get<DailySummary>(read));
    DayWritten written;
    written.rows = day.summary.rows.size();
    if (day.summary.rows.empty()) return written;  // a raw file that held only its header

    const std::string name = summaryFile.filename().string();
    // The date is the file name up to its first underscore: 2024-05-01_x.csv gives 2024-05-01. A
    // name without one is taken whole, since find then returns npos.
    day.date = name.substr(0, name.find('_'));
    const std::size_t n = day.summary.rows.size();
    day.hasSpectrum.assign(n, false);
    day.angstrom.assign(n, NAN);
    day.airMass.assign(n, NAN);

    const auto& header = day.summary.header;
    // Column gives the header's size for a name it does not find. Elevation and irradiance are
    // required below, whereas a missing air mass is computed from the elevation.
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
    written.netcdf = outputFolder / (stem + ".nc");
    written.csv = outputFolder / (stem + "_screened.csv");
    const auto netcdfPart = outputFolder / (stem + ".nc.part");
    const auto csvPart = outputFolder / (stem + "_screened.csv.part");
    // Declared before netcdf and so destroyed after it: on an early return the NetCDF object is
    // gone before its file is removed.
    PartFiles parts{{netcdfPart, csvPart}};

    const auto spectrumHeader = expectedSpectrumHeader(station.instrument);
    NetcdfDay netcdf(netcdfPart, station, day, spectra ? spectrumHeader : std::vector<std::string>{},
                     fmt::format("from {} and the day's spectrum files of {}", summaryFile.filename().string(),
                                 station.folder.string()));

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
            // A -1 in the summary stands for no value. Stored as NaN it cannot pass for an optical
            // depth, and the isfinite test at 500 nm below catches it.
            s.aod[w] = c < header.size() && row.values[c] != -1 ? row.values[c] : NAN;
        }
        // A row without a spectrum has -1 as its broadband irradiance.
        if (row.values[irradiance] == -1) continue;

        records::ProcessedData stamp;
        stamp.Timestamp = row.local;
        const auto path = outputs::SpectrumFilePath(station.folder, stamp, station.instrument);
        // A missing file costs only this row, which keeps hasSpectrum false; a file that exists
        // but cannot be read, or has other columns, fails the whole day below.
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
        netcdf.PutSpectra(i, columns.columns);
        if (station.direct) {
            // Without a finite optical depth at 500 nm the row counts as rejected by clearness,
            // and its exponent stays NaN even though the spectrum was read.
            s.rejectedByClearness = !std::isfinite(s.aod[kAod500]);
            day.angstrom[i] = s.rejectedByClearness ? NAN : AngstromExponent(columns.columns[1], kFirstWavelengthNm);
            s.angstrom = day.angstrom[i];
        }
    }
    day.flags = station.direct ? ScreenDirectDay(screening) : ScreenGlobalDay(screening);
    // A flag of 0 means the row passed, so screened counts the rows kept, not those rejected:
    // flags 0, 2, 0 give 2.
    for (auto f : day.flags) written.screened += f == 0;

    // Both files are complete before the first rename, so a failure while writing either one
    // leaves the day's earlier products as they were.
    if (auto e = netcdf.Finish(day)) return *e;
    if (auto e = writeText(csvPart, ScreenedCsvText(day, station.direct))) return *e;
    if (auto e = moveInto(netcdfPart, written.netcdf)) return *e;
    if (auto e = moveInto(csvPart, written.csv)) return *e;
    parts.completed = true;
    return written;
}

}  // namespace products
