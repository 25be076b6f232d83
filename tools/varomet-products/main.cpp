// varomet-products STATION_FOLDER OUTPUT_FOLDER [--level 1.0|1.5|2.0] [--calibration-uncertainty R]
//                  [--jobs N] [--force] [--no-spectra]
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
// The station folder is only read. --no-spectra leaves the spectra out of
// the NetCDF files (0.25 MB instead of 23 MB for a direct day of 896 rows).
//
// Every value carries its standard uncertainty (uncertainty_budget.h). The
// relative uncertainty of the calibration factors of a day comes from the
// folder's daily_calibration_SN<serial>.csv where it holds the day (a
// reprocessed folder), else from --calibration-uncertainty R, else 1 %.
// The water's band is weighted by the channel's own filter and detector
// from the folder's atmParam.data (channel_bands.h), read once per run;
// where they cannot be built, a note on standard error and a 10 nm triangle.
//
// Days are made on N threads (--jobs; default: the CPUs the process may run
// on). A day is remade only when its summary or spectrum files changed since
// its products were made (day_state.h); --force remakes every day. One run at
// a time writes into an output folder (file_safety/output_lock.h); a run
// first removes the temporary files that killed runs left there.
//
// A day that fails (its summary unreadable) or a row whose spectrum file
// cannot be read is named on standard error and skipped; the others are
// made. Exits 0 when everything was made, 1 when anything failed, 2 on bad
// usage.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "assembly/day_products.h"
#include "assembly/product_files.h"
#include "calibration_history/daily_calibration_file.h"
#include "file_safety/output_lock.h"
#include "levels/data_level.h"
#include "netcdf/netcdf_file.h"
#include "reading/station.h"
#include "records/version.h"
#include "uncertainty/channel_bands.h"

namespace {

constexpr const char* kUsage =
    "usage: varomet-products STATION_FOLDER OUTPUT_FOLDER [--level 1.0|1.5|2.0] [--calibration-uncertainty R]\n"
    "                        [--jobs N] [--force] [--no-spectra]\n"
    "       varomet-products --version\n";

constexpr const char* kHelp =
    "Daily CF-NetCDF-4 and screened CSV products of a quillon station folder.\n"
    "\n"
    "  STATION_FOLDER  the folder quillon runs in (only read)\n"
    "  OUTPUT_FOLDER   where <date>_VMET_SN<serial>.nc and ..._screened.csv go\n"
    "  --level L       the products of data level 1.0, 1.5 or 2.0, named <date>_VMET_SN<serial>_L<level>.nc/.csv\n"
    "  --calibration-uncertainty R\n"
    "                  relative standard uncertainty of every calibration factor where the folder's\n"
    "                  daily_calibration_SN<serial>.csv does not give the day's (default 0.01)\n"
    "  --no-spectra    leave the (time, wavelength) spectra out of the NetCDF files (a small file)\n"
    "  --jobs N        days made at once (default: the CPUs this process may use)\n"
    "  --force         remake every day, also those whose inputs did not change\n"
    "\n"
    "Exit status: 0 all made, 1 a day or row failed (named on standard error), 2 bad usage.\n";

// Days at once: more threads than this gain nothing against one disk.
constexpr unsigned kMaxJobs = 256;

int fail(const std::string& text) {
    std::fprintf(stderr, "varomet-products: %s\n", text.c_str());
    return 1;
}

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

unsigned usableCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

std::optional<unsigned> jobsOf(const std::string& text) {
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned n = static_cast<unsigned>(std::stoul(text));
    if (n < 1 || n > kMaxJobs) return std::nullopt;
    return n;
}

// The program; main below ends it.
int run(int argc, char** argv) {
    std::vector<std::string> positional;
    unsigned jobs = 0;
    bool force = false;
    bool spectra = true;
    std::optional<levels::DataLevel> level;
    uncertainty::UncertaintyInputs inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--version" && argc == 2) {
            std::printf("varomet-products %s\n", std::string(records::VersionText()).c_str());
            return 0;
        }
        if (arg == "--help" && argc == 2) {
            std::fputs(kUsage, stdout);
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (arg == "--force") {
            force = true;
        } else if (arg == "--no-spectra") {
            spectra = false;
        } else if (arg == "--calibration-uncertainty" && i + 1 < argc) {
            char* end = nullptr;
            const double r = std::strtod(argv[++i], &end);
            if (end == argv[i] || *end != '\0' || !(r >= 0 && r < 1)) {
                std::fprintf(stderr,
                             "varomet-products: --calibration-uncertainty needs a relative uncertainty 0 <= R < 1, "
                             "not %s\n",
                             argv[i]);
                return usage();
            }
            inputs.calibration.assign(64, r);  // more than any instrument's channels
        } else if (arg == "--level" && i + 1 < argc) {
            level = levels::ParseLevel(argv[++i]);
            if (!level) {
                std::fprintf(stderr, "varomet-products: --level takes 1.0, 1.5 or 2.0, not %s\n", argv[i]);
                return usage();
            }
        } else if (arg == "--jobs" && i + 1 < argc) {
            const auto n = jobsOf(argv[++i]);
            if (!n) {
                std::fprintf(stderr, "varomet-products: --jobs needs a whole number 1..%u\n", kMaxJobs);
                return usage();
            }
            jobs = *n;
        } else if (!arg.empty() && arg[0] == '-') {
            return usage();
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) return usage();
    if (jobs == 0) jobs = usableCpus();

    const std::filesystem::path stationFolder = positional[0];
    const std::filesystem::path outputFolder = positional[1];
    std::error_code ec;
    if (!std::filesystem::is_directory(stationFolder, ec)) return fail(stationFolder.string() + " is not a folder");
    if (std::filesystem::exists(outputFolder, ec) && std::filesystem::equivalent(stationFolder, outputFolder, ec))
        return fail("the output folder must not be the station folder");

    auto station = reading::ReadStation(stationFolder);
    if (auto* e = std::get_if<records::Error>(&station)) return fail(e->text);
    const auto& s = std::get<reading::Station>(station);
    const auto days = reading::DailySummaryFiles(s);
    if (days.empty())
        return fail("no daily summary files of SN" + std::to_string(s.serial) + " under " +
                    (stationFolder / "Processed Data").string());
    // The calibration of each day, where the folder was reprocessed: its
    // level and the uncertainty of its factors.
    auto readRecords = calibration_history::ReadDailyCalibration(stationFolder, s.serial);
    if (auto* e = std::get_if<records::Error>(&readRecords)) return fail(e->text);
    const auto dayRecords = std::move(std::get<std::vector<calibration_history::DayRecord>>(readRecords));
    if (level) {
        if (*level == levels::DataLevel::L20 && dayRecords.empty())
            std::fprintf(stderr,
                         "varomet-products: %s holds no %s (varomet-reprocess writes it): every day stays at level 1.5\n",
                         stationFolder.string().c_str(),
                         calibration_history::DailyCalibrationFileName(s.serial).c_str());
    }
    // The channels' bands the direct budget weighs (the water's), once for
    // the run; without them the day is still made, its water weighted by
    // the triangle. The global budget weighs no band.
    if (s.direct) {
        auto bands =
            uncertainty::ReadChannelBands(stationFolder / "atmParam.data", s.site, s.instrument, s.calibration);
        if (auto* b = std::get_if<std::vector<uncertainty::ChannelBand>>(&bands)) {
            inputs.bands = std::move(*b);
        } else {
            std::fprintf(stderr,
                         "varomet-products: %s; the uncertainty of the water takes a triangle of 10 nm FWHM for its "
                         "channel's band\n",
                         std::get<records::Error>(bands).text.c_str());
        }
    }
    std::filesystem::create_directories(outputFolder, ec);
    if (ec) return fail("cannot create " + outputFolder.string() + ": " + ec.message());
    auto lock = file_safety::LockOutputFolder(outputFolder, "varomet-products");
    if (auto* e = std::get_if<records::Error>(&lock)) return fail(e->text);
    if (const auto removed = assembly::RemoveStaleTemporaryFiles(outputFolder))
        std::printf("removed %zu temporary files of earlier runs that ended before they finished\n", removed);

    // Days are taken in name order by the threads; the report of each day is
    // printed whole when it is done.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex print;
    auto worker = [&] {
        for (std::size_t d; (d = next.fetch_add(1)) < days.size();) {
            const auto& summary = days[d];
            const std::string file = summary.filename().string();
            const std::string date = file.substr(0, file.find('_'));
            std::optional<levels::DayLevel> dayLevel;
            if (level) dayLevel = levels::LevelOfDay(*level, date, dayRecords);
            uncertainty::UncertaintyInputs dayInputs = inputs;
            if (auto u = calibration_history::CalibrationUncertaintyOfDay(dayRecords, date)) dayInputs.calibration = *u;
            assembly::DayOptions options;
            options.level = dayLevel ? &*dayLevel : nullptr;
            options.force = force;
            options.uncertainty = std::move(dayInputs);
            options.spectra = spectra;
            auto written = assembly::ProduceDay(s, summary, outputFolder, options);
            std::lock_guard lock(print);
            if (auto* e = std::get_if<records::Error>(&written)) {
                failed = true;
                std::fprintf(stderr, "varomet-products: %s; the day is skipped\n", e->text.c_str());
                continue;
            }
            const auto& w = std::get<assembly::DayWritten>(written);
            for (const auto& note : w.notes) std::fprintf(stderr, "varomet-products: %s\n", note.c_str());
            for (const auto& problem : w.problems) std::fprintf(stderr, "varomet-products: %s\n", problem.c_str());
            if (!w.problems.empty()) failed = true;
            const std::string name = summary.filename().string();
            if (w.netcdf.empty()) {
                std::printf("%s: no %s, nothing written\n", name.c_str(),
                            dayLevel && dayLevel->level != levels::DataLevel::L10 ? "screened rows" : "rows");
            } else if (w.unchanged) {
                std::printf("%s: unchanged since %s was made\n", name.c_str(),
                            w.netcdf.filename().string().c_str());
            } else {
                std::printf("%s: %zu rows, %zu screened -> %s, %s\n", name.c_str(), w.rows, w.screened,
                            w.netcdf.filename().string().c_str(), w.csv.filename().string().c_str());
            }
            std::fflush(stdout);
        }
    };
    const unsigned threads = static_cast<unsigned>(std::min<std::size_t>(jobs, days.size()));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int status = run(argc, argv);
    if (netcdf::NetcdfCloseFailed()) {
        // Every day's outcome is reported and every lock and temporary file
        // released by now; only the NetCDF library's exit handler is left,
        // which crashes on the file whose close failed.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
