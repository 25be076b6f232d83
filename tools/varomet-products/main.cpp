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
// With --level, a direct instrument's days are also checked by the
// calibration monitor (monitor/monitor_series.h): its station file
// calibration_monitor_SN<serial>.csv goes into the output folder, a day
// it finds off stays at 1.5, and the changes it names are printed.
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
// Days are made on N processes (--jobs; default: the CPUs the process may
// use, host/usable_cpus.h; day_processes.h says why not threads). A day is remade only when its summary or spectrum files changed since
// its products were made (day_state.h); --force remakes every day. One run at
// a time writes into an output folder (file_safety/output_lock.h); a run
// first removes the temporary files that killed runs left there.
//
// A day that fails (its summary unreadable) or a row whose spectrum file
// cannot be read is named on standard error and skipped; the others are
// made. Exits 0 when everything was made, 1 when anything failed, 2 on bad
// usage.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "assembly/day_products.h"
#include "assembly/product_files.h"
#include "calibration_history/daily_calibration_file.h"
#include "command_line/command_line.h"
#include "day_processes.h"
#include "file_safety/output_lock.h"
#include "host/usable_cpus.h"
#include "file_safety/replace_file.h"
#include "levels/data_level.h"
#include "monitor/monitor_file.h"
#include "monitor/station_monitor.h"
#include "netcdf/netcdf_file.h"
#include "reading/station.h"
#include "uncertainty/channel_bands.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "varomet-products";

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
    "  --jobs N        days made at once, each in a process of its own (default: the CPUs this process may use)\n"
    "  --force         remake every day, also those whose inputs did not change\n"
    "\n"
    "Exit status: 0 all made, 1 a day or row failed (named on standard error), 2 bad usage.\n";

// --help ends with it.
constexpr const char* kExample = "varomet-products demo/direct demo/direct/products --jobs 4";

// Days at once: more threads than this gain nothing against one disk.
constexpr unsigned kMaxJobs = 256;

int fail(const std::string& text) { return command_line::Fail(kProgram, text); }

std::optional<unsigned> jobsOf(const std::string& text) {
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned n = static_cast<unsigned>(std::stoul(text));
    if (n < 1 || n > kMaxJobs) return std::nullopt;
    return n;
}

struct Options {
    fs::path station, output;
    unsigned jobs = 0;  // after reading: the CPUs this process may use when not given
    bool force = false;
    bool spectra = true;
    std::optional<levels::DataLevel> level;
    uncertainty::UncertaintyInputs uncertainty;  // --calibration-uncertainty's
};

// The options, or the exit status to end with.
std::variant<Options, int> readCommandLine(int argc, char** argv) {
    Options o;
    using command_line::Values;
    using Refusal = std::optional<std::string>;
    const command_line::Option options[] = {
        {"--force", 0, [&](Values) -> Refusal {
             o.force = true;
             return std::nullopt;
         }},
        {"--no-spectra", 0, [&](Values) -> Refusal {
             o.spectra = false;
             return std::nullopt;
         }},
        {"--calibration-uncertainty", 1, [&](Values v) -> Refusal {
             char* end = nullptr;
             const double r = std::strtod(v[0].c_str(), &end);
             if (end == v[0].c_str() || *end != '\0' || !(r >= 0 && r < 1))
                 return "--calibration-uncertainty needs a relative uncertainty 0 <= R < 1, not " + v[0];
             o.uncertainty.calibration.assign(64, r);  // more than any instrument's channels
             return std::nullopt;
         }},
        {"--level", 1, [&](Values v) -> Refusal {
             o.level = levels::ParseLevel(v[0]);
             if (!o.level) return "--level takes 1.0, 1.5 or 2.0, not " + v[0];
             return std::nullopt;
         }},
        {"--jobs", 1, [&](Values v) -> Refusal {
             const auto n = jobsOf(v[0]);
             if (!n) return "--jobs needs a whole number 1.." + std::to_string(kMaxJobs);
             o.jobs = *n;
             return std::nullopt;
         }},
    };
    const command_line::Program program{kProgram, kUsage, kHelp, 2, 2, kExample};
    auto read = command_line::ReadCommandLine(program, options, argc, argv);
    if (read.exitStatus) return *read.exitStatus;
    o.station = read.arguments[0];
    o.output = read.arguments[1];
    if (o.jobs == 0) o.jobs = static_cast<unsigned>(host::UsableCpusOfThisProcess());
    return o;
}

// What every day of the run is made from.
struct RunInputs {
    reading::Station station;
    std::vector<fs::path> days;  // the daily summary files
    std::vector<calibration_history::DayRecord> dayRecords;
    uncertainty::UncertaintyInputs uncertainty;
    std::optional<monitor::StationMonitor> monitor;  // with --level, of a direct instrument
};

// The station, its daily summaries and, where the folder was reprocessed,
// the calibration of each day: its level and the uncertainty of its factors.
std::variant<RunInputs, records::Error> readInputs(const Options& o) {
    auto station = reading::ReadStation(o.station);
    if (auto* e = std::get_if<records::Error>(&station)) return *e;
    RunInputs in;
    in.station = std::move(std::get<reading::Station>(station));
    const auto& s = in.station;
    in.days = reading::DailySummaryFiles(s);
    if (in.days.empty())
        return records::Error{"no daily summary files of SN" + std::to_string(s.serial) + " under " +
                              (o.station / "Processed Data").string()};
    auto readRecords = calibration_history::ReadDailyCalibration(o.station, s.serial);
    if (auto* e = std::get_if<records::Error>(&readRecords)) return *e;
    in.dayRecords = std::move(std::get<std::vector<calibration_history::DayRecord>>(readRecords));
    if (o.level && *o.level == levels::DataLevel::L20 && in.dayRecords.empty())
        std::fprintf(stderr,
                     "varomet-products: %s holds no %s (varomet-reprocess writes it): every day stays at level 1.5\n",
                     o.station.string().c_str(), calibration_history::DailyCalibrationFileName(s.serial).c_str());
    in.uncertainty = o.uncertainty;
    if (o.level && s.direct) in.monitor = monitor::MonitorStation(in.days, in.dayRecords, o.uncertainty.calibration);
    // The channels' bands the direct budget weighs (the water's), once for
    // the run; without them the day is still made, its water weighted by
    // the triangle. The global budget weighs no band.
    if (s.direct) {
        auto bands = uncertainty::ReadChannelBands(o.station / "atmParam.data", s.site, s.instrument, s.calibration);
        if (auto* b = std::get_if<std::vector<uncertainty::ChannelBand>>(&bands)) {
            in.uncertainty.bands = std::move(*b);
        } else {
            std::fprintf(stderr,
                         "varomet-products: %s; the uncertainty of the water takes a triangle of 10 nm FWHM for its "
                         "channel's band\n",
                         std::get<records::Error>(bands).text.c_str());
        }
    }
    return in;
}

// One day's products, as the run asks for them.
std::variant<assembly::DayWritten, records::Error> produceDay(const Options& o, const RunInputs& in,
                                                              const fs::path& summary,
                                                              std::optional<levels::DayLevel>& dayLevel) {
    const std::string file = summary.filename().string();
    const std::string date = file.substr(0, file.find('_'));
    if (o.level) dayLevel = levels::LevelOfDay(*o.level, date, in.dayRecords);
    uncertainty::UncertaintyInputs dayInputs = in.uncertainty;
    if (auto u = calibration_history::CalibrationUncertaintyOfDay(in.dayRecords, date)) dayInputs.calibration = *u;
    if (dayLevel && in.monitor && in.monitor->byDate.count(date))
        levels::ApplyMonitor(*dayLevel, dayInputs.calibration, in.monitor->days[in.monitor->byDate.at(date)],
                             in.monitor->declared.at(date));
    assembly::DayOptions options;
    options.level = dayLevel ? &*dayLevel : nullptr;
    options.force = o.force;
    options.uncertainty = std::move(dayInputs);
    options.spectra = o.spectra;
    return assembly::ProduceDay(in.station, summary, o.output, options);
}

// The report of a day; not ok when the day or a row failed.
products_main::DayReport reportDay(const fs::path& summary,
                                   const std::variant<assembly::DayWritten, records::Error>& written,
                                   const std::optional<levels::DayLevel>& dayLevel) {
    products_main::DayReport report;
    if (auto* e = std::get_if<records::Error>(&written)) {
        report.err = fmt::format("varomet-products: {}; the day is skipped\n", e->text);
        report.ok = false;
        return report;
    }
    const auto& w = std::get<assembly::DayWritten>(written);
    for (const auto& note : w.notes) report.err += fmt::format("varomet-products: {}\n", note);
    for (const auto& problem : w.problems) report.err += fmt::format("varomet-products: {}\n", problem);
    const std::string name = summary.filename().string();
    if (w.netcdf.empty()) {
        report.out = fmt::format("{}: no {}, nothing written\n", name,
                                 dayLevel && dayLevel->level != levels::DataLevel::L10 ? "screened rows" : "rows");
    } else if (w.unchanged) {
        report.out = fmt::format("{}: unchanged since {} was made\n", name, w.netcdf.filename().string());
    } else {
        report.out = fmt::format("{}: {} rows, {} screened -> {}, {}\n", name, w.rows, w.screened,
                                 w.netcdf.filename().string(), w.csv.filename().string());
    }
    for (const auto& removed : w.removed)
        report.out += fmt::format("{}: removed {}, the day's product at a level it has no longer\n", name, removed);
    report.ok = w.problems.empty();
    return report;
}

// Every day on the run's processes (day_processes.h), taken in name order;
// the report of each day is printed whole when it is done. False when any
// day or row failed.
bool makeDays(const Options& o, const RunInputs& in) {
    return products_main::RunDays(
        in.days.size(), o.jobs,
        [&](std::size_t d) {
            std::optional<levels::DayLevel> dayLevel;
            const auto written = produceDay(o, in, in.days[d], dayLevel);
            return reportDay(in.days[d], written, dayLevel);
        },
        [&](std::size_t d) { return in.days[d].filename().string(); });
}

// The monitor's station file, and the changes it names on standard output.
bool writeMonitor(const Options& o, const RunInputs& in) {
    if (!in.monitor) return true;
    const fs::path file = o.output / monitor::MonitorFileName(in.station.serial);
    if (auto e = file_safety::ReplaceFile(file, monitor::MonitorFileText(in.monitor->days))) {
        std::fprintf(stderr, "varomet-products: %s\n", e->text.c_str());
        return false;
    }
    for (const auto& day : in.monitor->days)
        if (!day.change.empty()) std::printf("calibration monitor: %s\n", day.change.c_str());
    return true;
}

// The program; main below ends it.
int run(int argc, char** argv) {
    const auto options = readCommandLine(argc, argv);
    if (const int* status = std::get_if<int>(&options)) return *status;
    const auto& o = std::get<Options>(options);
    std::error_code ec;
    if (!fs::is_directory(o.station, ec)) return fail(o.station.string() + " is not a folder");
    if (fs::exists(o.output, ec) && fs::equivalent(o.station, o.output, ec))
        return fail("the output folder must not be the station folder");

    auto inputs = readInputs(o);
    if (auto* e = std::get_if<records::Error>(&inputs)) return fail(e->text);
    fs::create_directories(o.output, ec);
    if (ec) return fail("cannot create " + o.output.string() + ": " + ec.message());
    auto lock = file_safety::LockOutputFolder(o.output, "varomet-products");
    if (auto* e = std::get_if<records::Error>(&lock)) return fail(e->text);
    if (const auto removed = assembly::RemoveStaleTemporaryFiles(o.output))
        std::printf("removed %zu temporary files of earlier runs that ended before they finished\n", removed);
    const bool monitored = writeMonitor(o, std::get<RunInputs>(inputs));
    const bool made = makeDays(o, std::get<RunInputs>(inputs)) && monitored;
    // A day's process that was killed leaves its temporary files; every
    // process has ended by now and the lock is still held.
    assembly::RemoveStaleTemporaryFiles(o.output);
    return made ? 0 : 1;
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
