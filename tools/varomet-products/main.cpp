// varomet-products STATION_FOLDER OUTPUT_FOLDER [--no-spectra]
//
// Turns quillon's per-minute outputs of a station folder (the folder quillon
// runs in: user_settings.ini, VMET_Calibration_SN<serial>.json,
// atmParam.data, "Processed Data/...") into the daily data products: for
// every daily summary file, a CF-NetCDF-4 file with the day's series,
// spectra, Angstrom exponent, cloud-screening flags and provenance, and a
// screened CSV (see day_products.h). The station folder is only read.
// --no-spectra leaves the spectra out of the NetCDF files (0.25 MB instead of
// 23 MB for a direct day of 896 rows).
// Exits 0 when every day was written, 1 on a failure, 2 on bad usage.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "day_products.h"
#include "records/version.h"
#include "station.h"

namespace {

constexpr const char* kUsage =
    "usage: varomet-products STATION_FOLDER OUTPUT_FOLDER [--no-spectra]\n"
    "       varomet-products --version\n";

int fail(const std::string& text) {
    std::fprintf(stderr, "varomet-products: %s\n", text.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::printf("varomet-products %s\n", std::string(records::VersionText()).c_str());
        return 0;
    }
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool spectra = std::erase(args, std::string("--no-spectra")) == 0;
    if (args.size() != 2 || args[0][0] == '-' || args[1][0] == '-') {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::filesystem::path stationFolder = args[0];
    const std::filesystem::path outputFolder = args[1];
    std::error_code ec;
    if (!std::filesystem::is_directory(stationFolder, ec)) return fail(stationFolder.string() + " is not a folder");
    if (std::filesystem::exists(outputFolder, ec) && std::filesystem::equivalent(stationFolder, outputFolder, ec))
        return fail("the output folder must not be the station folder");

    auto station = products::ReadStation(stationFolder);
    if (auto* e = std::get_if<records::Error>(&station)) return fail(e->text);
    const auto& s = std::get<products::Station>(station);
    const auto days = products::DailySummaryFiles(s);
    if (days.empty())
        return fail("no daily summary files of SN" + std::to_string(s.serial) + " under " +
                    (stationFolder / "Processed Data").string());
    std::filesystem::create_directories(outputFolder, ec);
    if (ec) return fail("cannot create " + outputFolder.string() + ": " + ec.message());

    for (const auto& summary : days) {
        auto written = products::ProduceDay(s, summary, outputFolder, spectra);
        if (auto* e = std::get_if<records::Error>(&written)) return fail(e->text);
        const auto& w = std::get<products::DayWritten>(written);
        if (w.netcdf.empty()) {
            std::printf("%s: no rows, nothing written\n", summary.filename().string().c_str());
            continue;
        }
        std::printf("%s: %zu rows, %zu screened -> %s, %s\n", summary.filename().string().c_str(), w.rows, w.screened,
                    w.netcdf.filename().string().c_str(), w.csv.filename().string().c_str());
    }
    return 0;
}
