// varomet-reprocess STATION OUTPUT [--from YYYY-MM-DD] [--to YYYY-MM-DD]
//                   [--calibrations DIR] [--quillon PROGRAM] [--jobs N]
//
// Reprocesses a station's archive into a new, separate output tree with the
// calibration that held on each day. STATION is a station folder as quillon
// runs it (user_settings.ini, one VMET_Calibration_SN<serial>.json,
// atmParam.data, archive/); it is only read (its .quillon.lock, where
// quillon has left one, is held while the archive is read). The raw rows come from
// STATION/archive, every version of a raw file merged (archived_raw_files.h);
// a raw file belongs to the day of its last row, as quillon dates its daily
// summary, and --from/--to select days (both ends included).
//
// The calibrations come from DIR (default STATION/calibrations; see
// calibration_history/calibration_index.h for its index); without that
// folder every day is processed with the station's calibration file. Each
// day's calibration is the one in force, or interpolated between two
// agreeing accepted calibrations that bracket it
// (calibration_history/daily_calibration.h).
//
// Files sharing a calibration are laid out together in a scratch station
// under OUTPUT/.scratch and processed by the built quillon (PROGRAM, default
// the quillon beside this program) in batch mode on N cores (default: the
// CPUs this process may use: affinity mask and cgroup quota), largest station first, each with its share
// of the cores through QUILLON_THREADS (quillon_runs.h). OUTPUT then holds
//   Processed Data/...                  quillon's outputs, as in a station
//   user_settings.ini, atmParam.data,   copies of the station's, so that
//   VMET_Calibration_SN<serial>.json    varomet-products reads OUTPUT as a station
//   daily_calibration_SN<serial>.csv    the calibration of every reprocessed
//                                       raw file (daily_calibration_file.h),
//                                       merged with earlier runs' lines
// Rerunning over the same range writes the same bytes. One run at a time per
// OUTPUT (its .quillon.lock). Exit status 0 when every selected file was
// reprocessed, 1 on a failure, 2 on a wrong command line.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "archived_raw_files.h"
#include "batch/process_data.h"
#include "calibration_history/calibration_index.h"
#include "calibration_history/calibration_json.h"
#include "calibration_history/daily_calibration_file.h"
#include "command_line/command_line.h"
#include "file_safety/executable_folder.h"
#include "file_safety/folder_search.h"
#include "file_safety/input_file.h"
#include "file_safety/replace_file.h"
#include "file_safety/station_lock.h"
#include "host/usable_cpus.h"
#include "instrument/instrument.h"
#include "quillon_runs.h"
#include "reprocess_plan.h"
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
    "Exit status: 0 every selected file reprocessed, 1 failure (named on standard error), 2 bad usage.\n";

// A raw data file of a day is a few megabytes; the reference data some ten.
constexpr std::uintmax_t kMaxRawFileBytes = 1ull << 30;
constexpr std::uintmax_t kMaxStationFileBytes = 1ull << 30;

// Conflicting timestamps printed per raw file; the rest are counted.
constexpr std::size_t kConflictsShown = 5;

int fail(const std::string& text) { return command_line::Fail(kProgram, text); }

records::MaybeError copyFile(const fs::path& from, const fs::path& to) {
    auto text = file_safety::ReadRegularFile(from, kMaxStationFileBytes, "a station file");
    if (auto* e = std::get_if<records::Error>(&text)) return *e;
    return file_safety::ReplaceFile(to, std::get<std::string>(text));
}

// Moves every file below from into the same place below to.
records::MaybeError moveTree(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::exists(from, ec)) return std::nullopt;
    for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const fs::path target = to / fs::relative(it->path(), from, ec);
        fs::create_directories(target.parent_path(), ec);
        if (ec) return records::Error{"cannot create " + target.parent_path().string() + ": " + ec.message()};
        fs::rename(it->path(), target, ec);
        if (ec) return records::Error{"cannot move " + it->path().string() + " to " + target.string() + ": " + ec.message()};
    }
    if (ec) return records::Error{"cannot list " + from.string() + ": " + ec.message()};
    return std::nullopt;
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
    const command_line::Program program{kProgram, kUsage, kHelp, 2, 2};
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

void printConflicts(const reprocess::MergedRawFile& m) {
    for (std::size_t c = 0; c < m.conflicts.size(); ++c) {
        if (c == kConflictsShown) {
            std::fprintf(stderr, "varomet-reprocess: %s: %zu more conflicting timestamps\n", m.name.c_str(),
                         m.conflicts.size() - c);
            break;
        }
        std::fprintf(stderr, "varomet-reprocess: %s: the rows of %s differ between %s: left out\n", m.name.c_str(),
                     m.conflicts[c].timestamp.c_str(), fmt::format("{}", fmt::join(m.conflicts[c].versions, ", ")).c_str());
    }
}

// The archived raw files of the days in the range, every version of a file
// merged, and the conflicting rows left out.
struct Archive {
    std::vector<reprocess::PlannedFile> files;
    std::size_t conflicts = 0;
};

// A quillon run in the station moves files into the archive: its lock is
// held while the archive is read, where quillon has left one (creating it
// would change the station).
std::variant<Archive, records::Error> readArchive(const Options& o, const instrument::Instrument& instrument) {
    std::error_code ec;
    std::optional<file_safety::StationLock> stationLock;
    if (fs::exists(o.station / file_safety::kStationLockName, ec)) {
        auto locked = file_safety::LockStationFolder(o.station);
        if (auto* e = std::get_if<records::Error>(&locked)) return *e;
        stationLock.emplace(std::move(std::get<file_safety::StationLock>(locked)));
    }
    auto versions = reprocess::FindRawFileVersions(o.station / "archive", batch::RawDataPattern(instrument));
    if (auto* e = std::get_if<records::Error>(&versions)) return *e;
    Archive archive;
    for (const auto& v : std::get<std::vector<reprocess::RawFileVersions>>(versions)) {
        std::vector<reprocess::RawVersion> texts;
        for (const auto& file : v.files) {
            auto text = file_safety::ReadRegularFile(file, kMaxRawFileBytes, "a raw data file");
            if (auto* e = std::get_if<records::Error>(&text)) return *e;
            texts.push_back({file.filename().string(), std::move(std::get<std::string>(text))});
        }
        auto merged = reprocess::MergeVersions(v.name, texts);
        if (auto* e = std::get_if<records::Error>(&merged)) return *e;
        auto& m = std::get<reprocess::MergedRawFile>(merged);
        if (m.rows.empty()) continue;
        const auto day = reprocess::DayOf(m.last);
        if (day < o.from || day > o.to) continue;
        printConflicts(m);
        archive.conflicts += m.conflicts.size();
        archive.files.push_back({std::move(m), day, {}});
    }
    return archive;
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
    only.day = std::min(reprocess::DayOf(s.calibration.Date), files.front().day);
    for (const auto& f : files) only.day = std::min(only.day, f.day);
    only.file = s.name;
    only.uncertainty.assign(channels, ch::kDefaultCalibrationUncertainty);
    only.calibration = s.calibration;
    return std::vector<ch::DatedCalibration>{std::move(only)};
}

// The files with a calibration of their day; the others are named and left.
std::vector<reprocess::PlannedFile> planFiles(std::vector<reprocess::PlannedFile> files,
                                              const std::vector<ch::DatedCalibration>& history) {
    std::vector<reprocess::PlannedFile> planned;
    for (auto& f : files) {
        f.calibration = ch::CalibrationOfDay(history, f.day);
        if (f.calibration.basis == ch::Basis::None) {
            std::fprintf(stderr, "varomet-reprocess: %s (%s): no calibration in force on that day: not reprocessed\n",
                         f.file.name.c_str(), ch::DayText(f.day).c_str());
            continue;
        }
        planned.push_back(std::move(f));
    }
    return planned;
}

// One scratch station per calibration group under OUTPUT/.scratch: the
// output's tables and settings, the group's calibration, the program and
// the group's merged raw files.
std::variant<std::vector<reprocess::ScratchRun>, records::Error> layOutScratchStations(
    const Options& o, const std::string& calibrationName, const std::vector<reprocess::Group>& groups,
    const std::vector<reprocess::PlannedFile>& planned) {
    std::error_code ec;
    const fs::path scratch = o.output / ".scratch";
    fs::remove_all(scratch, ec);  // a crashed run's leftovers
    std::vector<reprocess::ScratchRun> runs;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        reprocess::ScratchRun run;
        run.folder = scratch / fmt::format("{:05}", g);
        run.log = scratch / fmt::format("{:05}.log", g);
        fs::create_directories(run.folder, ec);
        if (ec) return records::Error{"cannot create " + run.folder.string() + ": " + ec.message()};
        fs::create_hard_link(o.output / "atmParam.data", run.folder / "atmParam.data", ec);
        if (ec) return records::Error{"cannot link atmParam.data into " + run.folder.string() + ": " + ec.message()};
        if (auto e = copyFile(o.output / "user_settings.ini", run.folder / "user_settings.ini")) return *e;
        if (auto e = file_safety::ReplaceFile(run.folder / calibrationName, ch::CalibrationJson(groups[g].calibration)))
            return *e;
        if (auto e = reprocess::PlaceProgram(o.quillon, run.folder)) return *e;
        for (std::size_t i : groups[g].files) {
            const auto& m = planned[i].file;
            std::string text = m.header + "\n";
            for (const auto& row : m.rows) text += row + "\n";
            if (auto e = file_safety::ReplaceFile(run.folder / m.name, text)) return *e;
            run.rawFiles.push_back(m.name);
            run.rows += m.rows.size();
        }
        runs.push_back(std::move(run));
    }
    return runs;
}

// The outputs of the runs moved into OUTPUT/Processed Data and the record of
// each reprocessed day merged into daily_calibration_SN<serial>.csv; the
// days interpolated between accepted calibrations (level 2.0), or an error.
std::variant<std::size_t, records::Error> collectRuns(const Options& o, const StationCalibration& s,
                                                      const std::vector<reprocess::ScratchRun>& runs,
                                                      const std::vector<reprocess::PlannedFile>& planned,
                                                      const std::vector<ch::DatedCalibration>& history) {
    const std::int64_t serial = s.calibration.SerialNumber;
    for (const auto& run : runs)
        if (auto e = moveTree(run.folder / "Processed Data", o.output / "Processed Data")) return *e;
    auto earlier = ch::ReadDailyCalibration(o.output, serial);
    if (auto* e = std::get_if<records::Error>(&earlier)) return *e;
    std::vector<ch::DayRecord> now;
    std::size_t level2 = 0;
    for (const auto& p : planned) {
        now.push_back(reprocess::RecordOf(p, history));
        level2 += now.back().level2;
    }
    const auto all = ch::MergeDayRecords(std::move(std::get<std::vector<ch::DayRecord>>(earlier)), now);
    if (auto e = file_safety::ReplaceFile(o.output / ch::DailyCalibrationFileName(serial),
                                          ch::DailyCalibrationText(all, s.calibration.CalibrationFactors.size())))
        return *e;
    std::error_code ec;
    fs::remove_all(o.output / ".scratch", ec);
    return level2;
}

// The output tree, locked for this run, with copies of the station's
// settings, tables and calibration file; the lock.
std::variant<file_safety::StationLock, records::Error> prepareOutput(const Options& o, const std::string& calibrationName) {
    std::error_code ec;
    fs::create_directories(o.output, ec);
    if (ec) return records::Error{"cannot create " + o.output.string() + ": " + ec.message()};
    auto lock = file_safety::LockStationFolder(o.output);
    if (auto* e = std::get_if<records::Error>(&lock)) return *e;
    for (const char* name : {"user_settings.ini", "atmParam.data"})
        if (auto e = copyFile(o.station / name, o.output / name)) return *e;
    if (auto e = copyFile(o.station / calibrationName, o.output / calibrationName)) return *e;
    return lock;
}

// The days planned and processed: the scratch stations laid out, run and
// collected into the output tree under its lock. The exit status.
int reprocessDays(const Options& o, const StationCalibration& s, std::vector<reprocess::PlannedFile>& planned,
                  const std::vector<ch::DatedCalibration>& history, std::size_t conflicts) {
    const auto groups = reprocess::GroupByCalibration(planned);
    auto lock = prepareOutput(o, s.name);
    if (auto* e = std::get_if<records::Error>(&lock)) return fail(e->text);
    auto runs = layOutScratchStations(o, s.name, groups, planned);
    if (auto* e = std::get_if<records::Error>(&runs)) return fail(e->text);
    const auto& scratchRuns = std::get<std::vector<reprocess::ScratchRun>>(runs);
    std::printf("varomet-reprocess: %zu raw files in %zu calibration groups, largest first on %u cores\n",
                planned.size(), groups.size(), o.jobs);
    std::fflush(stdout);
    if (auto e = reprocess::RunAll(scratchRuns, o.jobs)) return fail(e->text);
    auto level2 = collectRuns(o, s, scratchRuns, planned, history);
    if (auto* e = std::get_if<records::Error>(&level2)) return fail(e->text);
    std::printf("varomet-reprocess: %zu raw files reprocessed (%zu interpolated between accepted calibrations), "
                "%zu conflicting rows left out -> %s\n",
                planned.size(), std::get<std::size_t>(level2), conflicts, (o.output / "Processed Data").c_str());
    return 0;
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
    auto archive = readArchive(o, s.instrument);
    if (auto* e = std::get_if<records::Error>(&archive)) return fail(e->text);
    auto& a = std::get<Archive>(archive);
    if (a.files.empty()) return fail("no archived raw data files of SN" + std::to_string(s.calibration.SerialNumber) +
                                     " in the range under " + (o.station / "archive").string());

    auto history = calibrationHistory(o, s, a.files);
    if (auto* e = std::get_if<records::Error>(&history)) return fail(e->text);
    const auto& dated = std::get<std::vector<ch::DatedCalibration>>(history);
    auto planned = planFiles(std::move(a.files), dated);
    if (planned.empty()) return fail("no archived day lies in the calibration history of " + o.calibrations.string());
    return reprocessDays(o, s, planned, dated, a.conflicts);
}
