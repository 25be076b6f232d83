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
#include <vector>

#include <fmt/format.h>

#include "archived_raw_files.h"
#include "batch/process_data.h"
#include "batch/usable_cpus.h"
#include "calibration_history/calibration_index.h"
#include "calibration_history/calibration_json.h"
#include "calibration_history/daily_calibration_file.h"
#include "file_safety/executable_folder.h"
#include "file_safety/folder_search.h"
#include "file_safety/input_file.h"
#include "file_safety/replace_file.h"
#include "file_safety/station_lock.h"
#include "instrument/instrument.h"
#include "quillon_runs.h"
#include "records/version.h"
#include "reprocess_plan.h"
#include "station/calibration_file.h"

namespace {

namespace fs = std::filesystem;
namespace ch = calibration_history;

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

int fail(const std::string& text) {
    std::fprintf(stderr, "varomet-reprocess: %s\n", text.c_str());
    return 1;
}

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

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

// 0 on success, else the exit status.
int parseArguments(int argc, char** argv, Options& o) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool valued = arg == "--from" || arg == "--to" || arg == "--calibrations" || arg == "--quillon" ||
                            arg == "--jobs";
        if (valued && i + 1 >= argc) return usage();
        if (arg == "--from" || arg == "--to") {
            auto day = ch::ParseDay(argv[++i]);
            if (auto* e = std::get_if<records::Error>(&day)) return fail(arg + ": " + e->text), usage();
            (arg == "--from" ? o.from : o.to) = std::get<ch::DayNumber>(day);
        } else if (arg == "--calibrations") {
            o.calibrations = argv[++i];
        } else if (arg == "--quillon") {
            o.quillon = argv[++i];
        } else if (arg == "--jobs") {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || n < 1 || n > 1024) return fail("--jobs needs a whole number from 1 to 1024"), usage();
            o.jobs = static_cast<unsigned>(n);
        } else if (!arg.empty() && arg[0] == '-') {
            return usage();
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) return usage();
    o.station = positional[0];
    o.output = positional[1];
    if (o.calibrations.empty()) o.calibrations = o.station / "calibrations";
    if (o.quillon.empty()) o.quillon = file_safety::ExecutableFolder() / "quillon";
    if (o.jobs == 0) o.jobs = static_cast<unsigned>(std::clamp<std::size_t>(batch::UsableCpusOfThisProcess(), 1, 1024));
    // The scratch stations' programs start in their own folders.
    for (fs::path* p : {&o.station, &o.output, &o.calibrations, &o.quillon}) *p = fs::absolute(*p);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::printf("varomet-reprocess %s\n", std::string(records::VersionText()).c_str());
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return 0;
    }
    Options o;
    if (int status = parseArguments(argc, argv, o)) return status;
    std::error_code ec;
    if (!fs::is_directory(o.station, ec)) return fail(o.station.string() + " is not a folder");
    if (file_safety::IsWithin(o.output, o.station) || file_safety::IsWithin(o.station, o.output))
        return fail("the output folder " + o.output.string() + " and the station folder " + o.station.string() +
                    " must lie apart; choose an output outside the station");
    if (!fs::is_regular_file(o.quillon, ec)) return fail(o.quillon.string() + " is not the built quillon (--quillon PROGRAM)");

    // The station: its calibration file names the instrument.
    auto names = file_safety::FindFiles(o.station, "VMET_Calibration_SN*.json");
    if (auto* e = std::get_if<records::Error>(&names)) return fail(e->text);
    const auto& found = std::get<std::vector<std::string>>(names);
    if (found.size() != 1) return fail("expected exactly one VMET_Calibration_SN*.json in " + o.station.string());
    const std::string calibrationName = found[0];
    auto read = station::ReadCalibrationFile(o.station / calibrationName);
    if (auto* e = std::get_if<records::Error>(&read)) return fail(e->text);
    const auto stationCalibration = std::get<records::Calibration>(read);
    const auto instrument = instrument::DescribeInstrument(stationCalibration.SerialNumber);
    if (auto e = station::CheckCalibrationChannels(stationCalibration, instrument, calibrationName)) return fail(e->text);
    const std::size_t channels = stationCalibration.CalibrationFactors.size();
    const std::int64_t serial = stationCalibration.SerialNumber;

    // The archive, merged per raw file and cut to the range. A quillon run
    // in the station moves files into the archive: its lock is held while
    // the archive is read, where quillon has left one (creating it would
    // change the station).
    std::optional<file_safety::StationLock> stationLock;
    if (fs::exists(o.station / file_safety::kStationLockName, ec)) {
        auto locked = file_safety::LockStationFolder(o.station);
        if (auto* e = std::get_if<records::Error>(&locked)) return fail(e->text);
        stationLock.emplace(std::move(std::get<file_safety::StationLock>(locked)));
    }
    auto versions = reprocess::FindRawFileVersions(o.station / "archive", batch::RawDataPattern(instrument));
    if (auto* e = std::get_if<records::Error>(&versions)) return fail(e->text);
    std::vector<reprocess::PlannedFile> files;
    std::size_t conflicts = 0;
    for (const auto& v : std::get<std::vector<reprocess::RawFileVersions>>(versions)) {
        std::vector<reprocess::RawVersion> texts;
        for (const auto& file : v.files) {
            auto text = file_safety::ReadRegularFile(file, kMaxRawFileBytes, "a raw data file");
            if (auto* e = std::get_if<records::Error>(&text)) return fail(e->text);
            texts.push_back({file.filename().string(), std::move(std::get<std::string>(text))});
        }
        auto merged = reprocess::MergeVersions(v.name, texts);
        if (auto* e = std::get_if<records::Error>(&merged)) return fail(e->text);
        auto& m = std::get<reprocess::MergedRawFile>(merged);
        if (m.rows.empty()) continue;
        const auto day = reprocess::DayOf(m.last);
        if (day < o.from || day > o.to) continue;
        for (std::size_t c = 0; c < m.conflicts.size(); ++c) {
            if (c == kConflictsShown) {
                std::fprintf(stderr, "varomet-reprocess: %s: %zu more conflicting timestamps\n", m.name.c_str(),
                             m.conflicts.size() - c);
                break;
            }
            std::fprintf(stderr, "varomet-reprocess: %s: the rows of %s differ between %s: left out\n", m.name.c_str(),
                         m.conflicts[c].timestamp.c_str(), fmt::format("{}", fmt::join(m.conflicts[c].versions, ", ")).c_str());
        }
        conflicts += m.conflicts.size();
        files.push_back({std::move(m), day, {}});
    }
    stationLock.reset();
    if (files.empty()) return fail("no archived raw data files of SN" + std::to_string(serial) + " in the range under " +
                                   (o.station / "archive").string());

    // The calibration history, or the station's one calibration for every day.
    std::vector<ch::DatedCalibration> history;
    if (fs::is_directory(o.calibrations, ec)) {
        auto h = ch::ReadCalibrationHistory(o.calibrations, serial, channels);
        if (auto* e = std::get_if<records::Error>(&h)) return fail(e->text);
        history = std::move(std::get<std::vector<ch::DatedCalibration>>(h));
    } else {
        ch::DatedCalibration only;
        only.day = std::min(reprocess::DayOf(stationCalibration.Date), files.front().day);
        for (const auto& f : files) only.day = std::min(only.day, f.day);
        only.file = calibrationName;
        only.uncertainty.assign(channels, ch::kDefaultCalibrationUncertainty);
        only.calibration = stationCalibration;
        history.push_back(std::move(only));
    }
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
    if (planned.empty()) return fail("no archived day lies in the calibration history of " + o.calibrations.string());
    const auto groups = reprocess::GroupByCalibration(planned);

    // The output tree, locked for this run.
    fs::create_directories(o.output, ec);
    if (ec) return fail("cannot create " + o.output.string() + ": " + ec.message());
    auto lock = file_safety::LockStationFolder(o.output);
    if (auto* e = std::get_if<records::Error>(&lock)) return fail(e->text);
    for (const char* name : {"user_settings.ini", "atmParam.data"})
        if (auto e = copyFile(o.station / name, o.output / name)) return fail(e->text);
    if (auto e = copyFile(o.station / calibrationName, o.output / calibrationName)) return fail(e->text);

    const fs::path scratch = o.output / ".scratch";
    fs::remove_all(scratch, ec);  // a crashed run's leftovers
    std::vector<reprocess::ScratchRun> runs;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        reprocess::ScratchRun run;
        run.folder = scratch / fmt::format("{:05}", g);
        run.log = scratch / fmt::format("{:05}.log", g);
        fs::create_directories(run.folder, ec);
        if (ec) return fail("cannot create " + run.folder.string() + ": " + ec.message());
        fs::create_hard_link(o.output / "atmParam.data", run.folder / "atmParam.data", ec);
        if (ec) return fail("cannot link atmParam.data into " + run.folder.string() + ": " + ec.message());
        if (auto e = copyFile(o.output / "user_settings.ini", run.folder / "user_settings.ini")) return fail(e->text);
        if (auto e = file_safety::ReplaceFile(run.folder / calibrationName, ch::CalibrationJson(groups[g].calibration)))
            return fail(e->text);
        if (auto e = reprocess::PlaceProgram(o.quillon, run.folder)) return fail(e->text);
        for (std::size_t i : groups[g].files) {
            const auto& m = planned[i].file;
            std::string text = m.header + "\n";
            for (const auto& row : m.rows) text += row + "\n";
            if (auto e = file_safety::ReplaceFile(run.folder / m.name, text)) return fail(e->text);
            run.rawFiles.push_back(m.name);
            run.rows += m.rows.size();
        }
        runs.push_back(std::move(run));
    }
    std::printf("varomet-reprocess: %zu raw files in %zu calibration groups, largest first on %u cores\n",
                planned.size(), groups.size(), o.jobs);
    std::fflush(stdout);
    if (auto e = reprocess::RunAll(runs, o.jobs)) return fail(e->text);

    for (const auto& run : runs)
        if (auto e = moveTree(run.folder / "Processed Data", o.output / "Processed Data")) return fail(e->text);
    auto earlier = ch::ReadDailyCalibration(o.output, serial);
    if (auto* e = std::get_if<records::Error>(&earlier)) return fail(e->text);
    std::vector<ch::DayRecord> now;
    std::size_t level2 = 0;
    for (const auto& p : planned) {
        now.push_back(reprocess::RecordOf(p, history));
        level2 += now.back().level2;
    }
    const auto all = ch::MergeDayRecords(std::move(std::get<std::vector<ch::DayRecord>>(earlier)), now);
    if (auto e = file_safety::ReplaceFile(o.output / ch::DailyCalibrationFileName(serial), ch::DailyCalibrationText(all, channels)))
        return fail(e->text);
    fs::remove_all(scratch, ec);
    std::printf("varomet-reprocess: %zu raw files reprocessed (%zu interpolated between accepted calibrations), "
                "%zu conflicting rows left out -> %s\n",
                planned.size(), level2, conflicts, (o.output / "Processed Data").c_str());
    return 0;
}
