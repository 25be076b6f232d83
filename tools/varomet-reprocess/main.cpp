// varomet-reprocess STATION OUTPUT [--from YYYY-MM-DD] [--to YYYY-MM-DD]
//                   [--calibrations DIR] [--quillon PROGRAM] [--jobs N]
//
// Reprocesses a station's archive into a new, separate output tree with the
// calibration that held on each day. STATION is a station folder as quillon
// runs it (user_settings.ini, one VMET_Calibration_SN<serial>.json,
// atmParam.data, archive/); it is only read (its .quillon.lock, where
// quillon has left one, is held while the archive is read). The raw rows come from
// STATION/archive: a raw file belongs to the day of its last row, as quillon
// dates its daily summary, and every archived file of one day (its numbered
// versions, unread-<k>- copies, other names) is merged into one raw file,
// one day at a time (archived_raw_files.h, archive_days.h); --from/--to
// select days (both ends included).
//
// The calibrations come from DIR (default STATION/calibrations; see
// calibration_history/calibration_index.h for its index); without that
// folder every day is processed with the station's calibration file. Each
// day's calibration is the one in force, or interpolated between two
// agreeing accepted calibrations that bracket it
// (calibration_history/daily_calibration.h).
//
// Days sharing a calibration are laid out together in a scratch station
// under a scratch folder of this run in OUTPUT (scratch_folders.h) and
// processed by the built quillon (PROGRAM, default the quillon beside this
// program) in batch mode on N cores (default: the CPUs this process may
// use: affinity mask and cgroup quota), largest station first, each with
// its share of the cores through QUILLON_THREADS (quillon_runs.h). A day is
// taken into OUTPUT when its summary holds every row it was given; it then
// replaces the day's earlier summary and spectra (day_outputs.h), written
// without following any link below OUTPUT (output_tree.h). OUTPUT then holds
//   Processed Data/...                  quillon's outputs, as in a station
//   user_settings.ini, atmParam.data,   copies of the station's, so that
//   VMET_Calibration_SN<serial>.json    varomet-products reads OUTPUT as a station
//   daily_calibration_SN<serial>.csv    the calibration of every reprocessed
//                                       day (daily_calibration_file.h),
//                                       merged with earlier runs' lines
// Rerunning over the same range writes the same bytes. One run at a time per
// OUTPUT (its .quillon.lock). Exit status 0 when every selected day was
// reprocessed in full; 1 on a failure, and when a day was not reprocessed
// (no calibration in force, a line that is not a row, no summary of all its
// rows) or some of its rows were left out (versions that disagree): each is
// named on standard error, the other days are reprocessed; 2 on a wrong
// command line.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "archive_days.h"
#include "archived_raw_files.h"
#include "batch/process_data.h"
#include "calibration_history/calibration_index.h"
#include "calibration_history/calibration_json.h"
#include "calibration_history/daily_calibration_file.h"
#include "calibration_history/printable_name.h"
#include "command_line/command_line.h"
#include "file_safety/executable_folder.h"
#include "file_safety/folder_search.h"
#include "file_safety/input_file.h"
#include "file_safety/replace_file.h"
#include "file_safety/station_lock.h"
#include "host/usable_cpus.h"
#include "instrument/instrument.h"
#include "day_outputs.h"
#include "output_tree.h"
#include "quillon_runs.h"
#include "raw_input/raw_data_file.h"
#include "reprocess_plan.h"
#include "scratch_folders.h"
#include "station/calibration_file.h"

namespace {

namespace fs = std::filesystem;
namespace ch = calibration_history;

constexpr const char* kProgram = "varomet-reprocess";

constexpr const char* kUsage =
    "usage: varomet-reprocess STATION OUTPUT [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--calibrations DIR]\n"
    "                         [--quillon PROGRAM] [--jobs N]\n"
    "       varomet-reprocess --version\n";

constexpr const char* kHelp =
    "Reprocesses a station's archive into a separate output tree with the calibration that held on each day.\n"
    "\n"
    "  STATION          a station folder with archive/ (only read)\n"
    "  OUTPUT           the new tree, apart from STATION; it reads as a station for varomet-products\n"
    "  --from, --to     the days reprocessed (both included; default all)\n"
    "  --calibrations DIR\n"
    "                   the dated calibrations (default STATION/calibrations)\n"
    "  --quillon PROGRAM\n"
    "                   the quillon that processes the days (default the one beside this program)\n"
    "  --jobs N         cores the scratch stations share (default the CPUs this process may use)\n"
    "\n"
    "Exit status: 0 every selected day reprocessed in full, 1 failure or a day not reprocessed in full\n"
    "(named on standard error), 2 bad usage.\n";

// --help ends with it.
constexpr const char* kExample = "varomet-reprocess station reprocessed --from 2021-06-01 --to 2021-06-30 --jobs 4";

// The reference data are some ten megabytes.
constexpr std::uintmax_t kMaxStationFileBytes = 1ull << 30;

int fail(const std::string& text) { return command_line::Fail(kProgram, text); }

records::MaybeError copyFile(const fs::path& from, const fs::path& to) {
    auto text = file_safety::ReadRegularFile(from, kMaxStationFileBytes, "a station file");
    if (auto* e = std::get_if<records::Error>(&text)) return *e;
    return file_safety::ReplaceFile(to, std::get<std::string>(text));
}

struct Options {
    fs::path station, output, calibrations, quillon;
    ch::DayNumber from = INT64_MIN, to = INT64_MAX;
    unsigned jobs = 0;
};

// The options with their defaults filled in, or the exit status to end with.
std::variant<Options, int> readCommandLine(int argc, char** argv) {
    Options o;
    using command_line::Values;
    using Refusal = std::optional<std::string>;
    auto day = [](const char* option, ch::DayNumber& into) {
        return [option, &into](Values v) -> Refusal {
            auto parsed = ch::ParseDay(v[0]);
            if (auto* e = std::get_if<records::Error>(&parsed)) return std::string(option) + ": " + e->text;
            into = std::get<ch::DayNumber>(parsed);
            return std::nullopt;
        };
    };
    auto path = [](fs::path& into) {
        return [&into](Values v) -> Refusal {
            into = v[0];
            return std::nullopt;
        };
    };
    const command_line::Option options[] = {
        {"--from", 1, day("--from", o.from)},
        {"--to", 1, day("--to", o.to)},
        {"--calibrations", 1, path(o.calibrations)},
        {"--quillon", 1, path(o.quillon)},
        {"--jobs", 1, [&](Values v) -> Refusal {
             char* end = nullptr;
             const long n = std::strtol(v[0].c_str(), &end, 10);
             if (end == v[0].c_str() || *end != '\0' || n < 1 || n > 1024)
                 return "--jobs needs a whole number from 1 to 1024";
             o.jobs = static_cast<unsigned>(n);
             return std::nullopt;
         }},
    };
    const command_line::Program program{kProgram, kUsage, kHelp, 2, 2, kExample};
    auto read = command_line::ReadCommandLine(program, options, argc, argv);
    if (read.exitStatus) return *read.exitStatus;
    o.station = read.arguments[0];
    o.output = read.arguments[1];
    if (o.calibrations.empty()) o.calibrations = o.station / "calibrations";
    if (o.quillon.empty()) o.quillon = file_safety::ExecutableFolder() / "quillon";
    if (o.jobs == 0) o.jobs = static_cast<unsigned>(std::clamp<std::size_t>(host::UsableCpusOfThisProcess(), 1, 1024));
    // The scratch stations' programs start in their own folders.
    for (fs::path* p : {&o.station, &o.output, &o.calibrations, &o.quillon}) *p = fs::absolute(*p);
    return o;
}

// The station's calibration file, which names the instrument.
struct StationCalibration {
    std::string name;  // VMET_Calibration_SN<serial>.json
    records::Calibration calibration;
    instrument::Instrument instrument;
};

std::variant<StationCalibration, records::Error> readStationCalibration(const fs::path& station) {
    auto names = file_safety::FindFiles(station, "VMET_Calibration_SN*.json");
    if (auto* e = std::get_if<records::Error>(&names)) return *e;
    const auto& found = std::get<std::vector<std::string>>(names);
    if (found.size() != 1) return records::Error{"expected exactly one VMET_Calibration_SN*.json in " + station.string()};
    StationCalibration s;
    s.name = found[0];
    auto read = station::ReadCalibrationFile(station / s.name);
    if (auto* e = std::get_if<records::Error>(&read)) return *e;
    s.calibration = std::get<records::Calibration>(read);
    s.instrument = instrument::DescribeInstrument(s.calibration.SerialNumber);
    if (auto e = station::CheckCalibrationChannels(s.calibration, s.instrument, s.name)) return *e;
    return s;
}

// Every conflict of a day, one line each: the rows left out are named.
void printConflicts(const reprocess::MergedRawFile& m) {
    for (const auto& c : m.conflicts)
        std::fprintf(stderr, "varomet-reprocess: %s: the rows of %s differ between %s: left out\n",
                     ch::PrintableName(m.name).c_str(), ch::PrintableName(c.timestamp).c_str(),
                     fmt::format("{}", fmt::join(c.versions, ", ")).c_str());
}

// What keeps the run from reporting success: a day not reprocessed, or
// reprocessed without some of its rows. Each is named on standard error
// as it is found; the run goes on with the other days and ends with 1.
struct Shortfalls {
    std::size_t days = 0;       // days not reprocessed
    std::size_t conflicts = 0;  // conflicting rows left out of reprocessed days
    std::size_t reprocessed = 0;  // days taken into OUTPUT

    void Refuse(const std::string& text) {
        std::fprintf(stderr, "varomet-reprocess: %s\n", text.c_str());
        ++days;
    }
};

// The archive's days in the range, each file dated by its latest row. A
// quillon run in the station moves files into the archive: its lock is
// held while the archive is read, where quillon has left one (creating it
// would change the station).
std::variant<std::vector<reprocess::PlannedFile>, records::Error> readArchive(const Options& o,
                                                                             const instrument::Instrument& instrument,
                                                                             Shortfalls& shortfalls) {
    std::error_code ec;
    std::optional<file_safety::StationLock> stationLock;
    if (fs::exists(o.station / file_safety::kStationLockName, ec)) {
        auto locked = file_safety::LockStationFolder(o.station);
        if (auto* e = std::get_if<records::Error>(&locked)) return *e;
        stationLock.emplace(std::move(std::get<file_safety::StationLock>(locked)));
    }
    auto dated = reprocess::DateArchive(o.station / "archive", batch::RawDataPattern(instrument), o.from, o.to);
    if (auto* e = std::get_if<records::Error>(&dated)) return *e;
    auto& a = std::get<reprocess::ArchiveDays>(dated);
    for (const auto& refused : a.refused) shortfalls.Refuse(refused.text);
    return std::move(a.days);
}

// The calibration history, or the station's one calibration for every day.
std::variant<std::vector<ch::DatedCalibration>, records::Error> calibrationHistory(
    const Options& o, const StationCalibration& s, const std::vector<reprocess::PlannedFile>& files) {
    const std::size_t channels = s.calibration.CalibrationFactors.size();
    std::error_code ec;
    if (fs::is_directory(o.calibrations, ec)) {
        auto h = ch::ReadCalibrationHistory(o.calibrations, s.calibration.SerialNumber, channels);
        if (auto* e = std::get_if<records::Error>(&h)) return *e;
        return std::move(std::get<std::vector<ch::DatedCalibration>>(h));
    }
    ch::DatedCalibration only;
    only.day = reprocess::DayOf(s.calibration.Date);
    for (const auto& f : files) only.day = std::min(only.day, f.day);
    only.file = s.name;
    only.uncertainty.assign(channels, ch::kDefaultCalibrationUncertainty);
    only.calibration = s.calibration;
    return std::vector<ch::DatedCalibration>{std::move(only)};
}

// The days with a calibration in force; the others are named and left.
std::vector<reprocess::PlannedFile> planFiles(std::vector<reprocess::PlannedFile> files,
                                              const std::vector<ch::DatedCalibration>& history,
                                              Shortfalls& shortfalls) {
    std::vector<reprocess::PlannedFile> planned;
    for (auto& f : files) {
        f.calibration = ch::CalibrationOfDay(history, f.day);
        if (f.calibration.basis == ch::Basis::None) {
            shortfalls.Refuse(fmt::format("{} ({}): no calibration in force on that day: not reprocessed",
                                          ch::PrintableName(f.name), ch::DayText(f.day)));
            continue;
        }
        planned.push_back(std::move(f));
    }
    return planned;
}

// The day's archived versions merged into folder/<its name>, written as
// they are merged; false when the day is refused (named on standard error).
std::variant<bool, records::Error> layOutDay(reprocess::PlannedFile& p, const fs::path& folder,
                                            records::InstrumentKind kind, Shortfalls& shortfalls) {
    std::vector<fs::path> versions;
    for (const auto& source : p.sources) versions.insert(versions.end(), source.files.begin(), source.files.end());
    auto merged = reprocess::MergeVersionFiles(p.name, versions);
    if (auto* e = std::get_if<records::Error>(&merged)) {
        shortfalls.Refuse(fmt::format("{}: {}: the day is not reprocessed", ch::DayText(p.day), e->text));
        return false;
    }
    auto& m = std::get<reprocess::MergedRawFile>(merged);
    printConflicts(m);
    if (m.rows.empty()) {
        shortfalls.Refuse(fmt::format("{}: every row of {} conflicts between its archived versions: the day is not "
                                      "reprocessed",
                                      ch::DayText(p.day), ch::PrintableName(p.name)));
        return false;
    }
    shortfalls.conflicts += m.conflicts.size();
    p.rows = m.rows.size();
    p.repeated = m.repeated;
    p.conflicting = m.conflicts.size();
    auto file = file_safety::TemporaryFile::Beside(folder / p.name);
    if (auto* e = std::get_if<records::Error>(&file)) return *e;
    auto& out = std::get<file_safety::TemporaryFile>(file);
    if (auto e = out.Write(m.header + "\n")) return *e;
    for (auto& row : m.rows) {
        row += '\n';
        if (auto e = out.Write(row)) return *e;
        std::string().swap(row);  // the day's rows leave memory as they are written
    }
    if (auto e = out.RenameOver(file_safety::Durability::Renamed)) return *e;
    // quillon refuses a raw file with one bad row and stops its run there,
    // leaving the station's later days undone: the day is checked as quillon
    // checks it, and refused alone.
    raw_input::RawDataReader reader((folder / p.name).string(), kind);
    const auto checked = reader.Check();
    if (auto* e = std::get_if<records::Error>(&checked)) {
        shortfalls.Refuse(fmt::format("{}: its merged rows fail quillon's check: {}: the day is not reprocessed",
                                      ch::DayText(p.day), ch::PrintableName(e->text)));
        std::error_code ec;
        fs::remove(folder / p.name, ec);
        return false;
    }
    return true;
}

// A scratch station with the output's tables and settings, the group's
// calibration and the program, and the days that were laid out in it.
struct ScratchStation {
    reprocess::ScratchRun run;
    std::vector<std::size_t> days;  // into the planned files
};

// One scratch station per calibration group in scratch.
std::variant<std::vector<ScratchStation>, records::Error> layOutScratchStations(
    const Options& o, const fs::path& scratch, const StationCalibration& s, const std::vector<reprocess::Group>& groups,
    std::vector<reprocess::PlannedFile>& planned, Shortfalls& shortfalls) {
    std::error_code ec;
    std::vector<ScratchStation> stations;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        ScratchStation station;
        auto& run = station.run;
        run.folder = scratch / fmt::format("{:05}", g);
        run.log = scratch / fmt::format("{:05}.log", g);
        fs::create_directory(run.folder, ec);
        if (ec) return records::Error{"cannot create " + run.folder.string() + ": " + ec.message()};
        fs::create_hard_link(o.output / "atmParam.data", run.folder / "atmParam.data", ec);
        if (ec) return records::Error{"cannot link atmParam.data into " + run.folder.string() + ": " + ec.message()};
        if (auto e = copyFile(o.output / "user_settings.ini", run.folder / "user_settings.ini")) return *e;
        if (auto e = file_safety::ReplaceFile(run.folder / s.name, ch::CalibrationJson(groups[g].calibration)))
            return *e;
        if (auto e = reprocess::PlaceProgram(o.quillon, run.folder)) return *e;
        for (std::size_t i : groups[g].files) {
            auto laidOut = layOutDay(planned[i], run.folder, s.instrument.kind, shortfalls);
            if (auto* e = std::get_if<records::Error>(&laidOut)) return *e;
            if (!std::get<bool>(laidOut)) continue;
            run.rawFiles.push_back(planned[i].name);
            run.rows += planned[i].rows;
            station.days.push_back(i);
        }
        if (!station.days.empty()) stations.push_back(std::move(station));
    }
    return stations;
}

// Each day's outputs moved from its station into OUTPUT (day_outputs.h)
// and the record of each reprocessed day merged into
// daily_calibration_SN<serial>.csv; the days interpolated between accepted
// calibrations (level 2.0), or an error.
std::variant<std::size_t, records::Error> collectRuns(const Options& o, const StationCalibration& s,
                                                      const std::vector<ScratchStation>& stations,
                                                      const std::vector<reprocess::PlannedFile>& planned,
                                                      const std::vector<ch::DatedCalibration>& history,
                                                      Shortfalls& shortfalls) {
    const std::int64_t serial = s.calibration.SerialNumber;
    auto tree = reprocess::OutputTree::Open(o.output);
    if (auto* e = std::get_if<records::Error>(&tree)) return *e;
    std::vector<ch::DayRecord> now;
    std::size_t level2 = 0;
    for (const auto& station : stations) {
        for (std::size_t i : station.days) {
            if (auto e = reprocess::CollectDay(std::get<reprocess::OutputTree>(tree), station.run.folder, planned[i],
                                               s.instrument)) {
                shortfalls.Refuse(e->text);
                continue;
            }
            ++shortfalls.reprocessed;
            now.push_back(reprocess::RecordOf(planned[i], history));
            level2 += now.back().level2;
        }
    }
    auto earlier = ch::ReadDailyCalibration(o.output, serial);
    if (auto* e = std::get_if<records::Error>(&earlier)) return *e;
    const auto all = ch::MergeDayRecords(std::move(std::get<std::vector<ch::DayRecord>>(earlier)), now);
    if (auto e = file_safety::ReplaceFile(o.output / ch::DailyCalibrationFileName(serial),
                                          ch::DailyCalibrationText(all, s.calibration.CalibrationFactors.size())))
        return *e;
    return level2;
}

// The output tree, locked for this run, with copies of the station's
// settings, tables and calibration file, and no scratch folder of an
// earlier run left in it; the lock.
std::variant<file_safety::StationLock, records::Error> prepareOutput(const Options& o, const std::string& calibrationName) {
    std::error_code ec;
    fs::create_directories(o.output, ec);
    if (ec) return records::Error{"cannot create " + o.output.string() + ": " + ec.message()};
    auto lock = file_safety::LockStationFolder(o.output);
    if (auto* e = std::get_if<records::Error>(&lock)) return *e;
    if (auto e = reprocess::RemoveLeftoverScratch(o.output)) return *e;
    for (const char* name : {"user_settings.ini", "atmParam.data"})
        if (auto e = copyFile(o.station / name, o.output / name)) return *e;
    if (auto e = copyFile(o.station / calibrationName, o.output / calibrationName)) return *e;
    return lock;
}

// The scratch stations laid out, run and collected; the days interpolated
// between accepted calibrations.
std::variant<std::size_t, records::Error> runScratchStations(const Options& o, const StationCalibration& s,
                                                             std::vector<reprocess::PlannedFile>& planned,
                                                             const std::vector<reprocess::Group>& groups,
                                                             const std::vector<ch::DatedCalibration>& history,
                                                             const fs::path& scratch, Shortfalls& shortfalls) {
    auto laidOut = layOutScratchStations(o, scratch, s, groups, planned, shortfalls);
    if (auto* e = std::get_if<records::Error>(&laidOut)) return *e;
    const auto& stations = std::get<std::vector<ScratchStation>>(laidOut);
    std::vector<reprocess::ScratchRun> runs;
    for (const auto& station : stations) runs.push_back(station.run);
    // One raw file per day: every archived file of the day merged into it.
    std::printf("varomet-reprocess: %zu raw files in %zu calibration groups, largest first on %u cores\n",
                planned.size(), groups.size(), o.jobs);
    std::fflush(stdout);
    if (auto e = reprocess::RunAll(runs, o.jobs)) return *e;
    return collectRuns(o, s, stations, planned, history, shortfalls);
}

// The days planned and processed under the output's lock. The exit status.
int reprocessDays(const Options& o, const StationCalibration& s, std::vector<reprocess::PlannedFile>& planned,
                  const std::vector<ch::DatedCalibration>& history, Shortfalls& shortfalls) {
    const auto groups = reprocess::GroupByCalibration(planned);
    auto lock = prepareOutput(o, s.name);
    if (auto* e = std::get_if<records::Error>(&lock)) return fail(e->text);
    auto scratch = reprocess::MakeScratchFolder(o.output);
    if (auto* e = std::get_if<records::Error>(&scratch)) return fail(e->text);
    const auto& folder = std::get<fs::path>(scratch);
    auto level2 = runScratchStations(o, s, planned, groups, history, folder, shortfalls);
    // A failure may point to a log in the scratch folder: it stays until the next run.
    if (auto* e = std::get_if<records::Error>(&level2)) return fail(e->text);
    if (auto e = reprocess::RemoveScratchFolder(folder))
        std::fprintf(stderr, "varomet-reprocess: %s\n", e->text.c_str());
    // network-task reads "<n> raw files reprocessed" from this line.
    std::printf("varomet-reprocess: %zu raw files reprocessed (%zu interpolated between accepted calibrations), "
                "%zu conflicting rows left out -> %s\n",
                shortfalls.reprocessed, std::get<std::size_t>(level2), shortfalls.conflicts, (o.output / "Processed Data").c_str());
    return 0;
}

// The end of a run: 1 when a day was not reprocessed in full.
int finish(int status, const Shortfalls& shortfalls) {
    if (status != 0) return status;
    if (shortfalls.days == 0 && shortfalls.conflicts == 0) return 0;
    return fail(fmt::format("not every selected day was reprocessed in full: {} days not reprocessed, {} conflicting "
                            "rows left out (named above)",
                            shortfalls.days, shortfalls.conflicts));
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = readCommandLine(argc, argv);
    if (const int* status = std::get_if<int>(&options)) return *status;
    const auto& o = std::get<Options>(options);
    std::error_code ec;
    if (!fs::is_directory(o.station, ec)) return fail(o.station.string() + " is not a folder");
    if (file_safety::IsWithin(o.output, o.station) || file_safety::IsWithin(o.station, o.output))
        return fail("the output folder " + o.output.string() + " and the station folder " + o.station.string() +
                    " must lie apart; choose an output outside the station");
    if (!fs::is_regular_file(o.quillon, ec)) return fail(o.quillon.string() + " is not the built quillon (--quillon PROGRAM)");

    auto calibration = readStationCalibration(o.station);
    if (auto* e = std::get_if<records::Error>(&calibration)) return fail(e->text);
    const auto& s = std::get<StationCalibration>(calibration);
    Shortfalls shortfalls;
    auto archive = readArchive(o, s.instrument, shortfalls);
    if (auto* e = std::get_if<records::Error>(&archive)) return fail(e->text);
    auto& days = std::get<std::vector<reprocess::PlannedFile>>(archive);
    if (days.empty() && shortfalls.days == 0)
        return fail("no archived raw data files of SN" + std::to_string(s.calibration.SerialNumber) +
                    " in the range under " + (o.station / "archive").string());

    auto history = calibrationHistory(o, s, days);
    if (auto* e = std::get_if<records::Error>(&history)) return fail(e->text);
    const auto& dated = std::get<std::vector<ch::DatedCalibration>>(history);
    auto planned = planFiles(std::move(days), dated, shortfalls);
    if (planned.empty()) {
        if (shortfalls.days == 0)
            return fail("no archived day lies in the calibration history of " + o.calibrations.string());
        return finish(0, shortfalls);
    }
    return finish(reprocessDays(o, s, planned, dated, shortfalls), shortfalls);
}
