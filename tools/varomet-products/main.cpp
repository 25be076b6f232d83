// varomet-products STATION_FOLDER OUTPUT_FOLDER [--level 1.0|1.5|2.0]
//
// Turns quillon's per-minute outputs of a station folder (the folder quillon
// runs in: user_settings.ini, VMET_Calibration_SN<serial>.json,
// atmParam.data, "Processed Data/...") into the daily data products: for
// every daily summary file, a CF-NetCDF-4 file with the day's series,
// spectra, Angstrom exponent, cloud-screening flags and provenance, and a
// screened CSV (see day_products.h). With --level the products of that data
// level instead, named after it (data_level.h); at 2.0 a day reaches 2.0
// only where the folder's daily_calibration_SN<serial>.csv (written by
// varomet-reprocess) says it was interpolated, and stays at 1.5 otherwise.
// The station folder is only read.
// Exits 0 when every day was written, 1 on a failure, 2 on bad usage.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "calibration_history/daily_calibration_file.h"
#include "data_level.h"
#include "day_products.h"
#include "records/version.h"
#include "station.h"

namespace {

constexpr const char* kUsage =
    "usage: varomet-products STATION_FOLDER OUTPUT_FOLDER [--level 1.0|1.5|2.0]\n"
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
    std::vector<std::string> positional;
    std::optional<products::DataLevel> level;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--level" && i + 1 < argc) {
            level = products::ParseLevel(argv[++i]);
            if (!level) {
                std::fprintf(stderr, "varomet-products: --level takes 1.0, 1.5 or 2.0, not %s\n", argv[i]);
                return 2;
            }
        } else if (!arg.empty() && arg[0] != '-') {
            positional.push_back(arg);
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (positional.size() != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::filesystem::path stationFolder = positional[0];
    const std::filesystem::path outputFolder = positional[1];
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
    std::vector<calibration_history::DayRecord> dayRecords;
    if (level) {
        auto read = calibration_history::ReadDailyCalibration(stationFolder, s.serial);
        if (auto* e = std::get_if<records::Error>(&read)) return fail(e->text);
        dayRecords = std::move(std::get<std::vector<calibration_history::DayRecord>>(read));
        if (*level == products::DataLevel::L20 && dayRecords.empty())
            std::fprintf(stderr,
                         "varomet-products: %s holds no %s (varomet-reprocess writes it): every day stays at level 1.5\n",
                         stationFolder.string().c_str(),
                         calibration_history::DailyCalibrationFileName(s.serial).c_str());
    }
    std::filesystem::create_directories(outputFolder, ec);
    if (ec) return fail("cannot create " + outputFolder.string() + ": " + ec.message());

    for (const auto& summary : days) {
        std::optional<products::DayLevel> dayLevel;
        if (level) {
            const std::string name = summary.filename().string();
            dayLevel = products::LevelOfDay(*level, name.substr(0, name.find('_')), dayRecords);
        }
        auto written = products::ProduceDay(s, summary, outputFolder, dayLevel ? &*dayLevel : nullptr);
        if (auto* e = std::get_if<records::Error>(&written)) return fail(e->text);
        const auto& w = std::get<products::DayWritten>(written);
        if (w.netcdf.empty()) {
            std::printf("%s: no %s, nothing written\n", summary.filename().string().c_str(),
                        dayLevel && dayLevel->level != products::DataLevel::L10 ? "screened rows" : "rows");
            continue;
        }
        std::printf("%s: %zu rows, %zu screened -> %s, %s\n", summary.filename().string().c_str(), w.rows, w.screened,
                    w.netcdf.filename().string().c_str(), w.csv.filename().string().c_str());
    }
    return 0;
}
