// varomet-langley STATION OUTPUT [--archive] [--airmass LOW HIGH]
//                 [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--no-plots]
//
// Objective Langley calibration of a direct instrument from its own raw
// data. STATION is a station folder as quillon reads it (user_settings.ini,
// exactly one VMET_Calibration_SN<serial>.json, atmParam.data and the raw
// data files *_VMET_Raw_Data_SN<serial>.csv; with --archive also those in
// STATION/archive, with the earlier files of a same name kept there).
// Nothing in STATION is written or changed. One run at a time writes into
// OUTPUT (file_safety/output_lock.h).
//
// For every morning and afternoon in the data, the rows whose aerosol air
// mass lies in LOW..HIGH (default 2..6; solar position and air masses as
// quillon computes them) are regressed channel by channel, after dividing
// each measured current by the model's current for the known atmosphere at
// factor 1 (langley_point.h), with the objective outlier rejection of
// Harrison and Michalsky (1994) (objective_fit.h); the ozone and
// water-vapour channels as langley_calibration.h describes. Each accepted
// intercept is the calibration factor that makes the model's
// top-of-atmosphere current equal to it.
//
// Into OUTPUT, which must not be STATION or lie inside it, go:
//   calibration_history_SN<serial>.csv  one line per half-day and channel
//   VMET_Calibration_SN<serial>.json    the proposed calibration: the robust
//                                       mean of the accepted factors of the
//                                       period --from..--to (default: all),
//                                       dated the period's last used day;
//                                       only when the evidence rules
//                                       (proposal_guards.h) pass, otherwise
//                                       an earlier one there is removed
//   plots/                              PNGs drawn with gnuplot (langley_plots.h)
// and the console gets the run's summary (run_summary.h).
//
// Exit status 0 on success, 1 on a failure or when no calibration is
// proposed (reported on standard error, the rules that failed in the
// summary) or when a raw file could not be read (named and skipped, the
// calibration made from the others), 2 on a wrong command line.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "batch/process_data.h"
#include "calibration_history.h"
#include "calibration_history/calibration_json.h"
#include "command_line/command_line.h"
#include "file_safety/folder_search.h"
#include "file_safety/output_lock.h"
#include "file_safety/replace_file.h"
#include "langley_calibration.h"
#include "langley_plots.h"
#include "langley_point.h"
#include "proposal_guards.h"
#include "raw_file_input.h"
#include "run_summary.h"
#include "raw_input/raw_data_file.h"
#include "records/date_time.h"
#include "reference_data/reference_data.h"
#include "station/calibration_file.h"
#include "station/user_settings.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "varomet-langley";

constexpr const char* kUsage =
    "usage: varomet-langley STATION OUTPUT [--archive] [--airmass LOW HIGH] [--from YYYY-MM-DD] [--to YYYY-MM-DD] "
    "[--no-plots]\n"
    "       varomet-langley --version\n";

constexpr const char* kHelp =
    "Objective Langley calibration (Harrison and Michalsky 1994) of a direct instrument from its own raw data.\n"
    "\n"
    "  STATION          a station folder as quillon reads it (only read)\n"
    "  OUTPUT           a folder outside STATION for calibration_history_SN<serial>.csv, the proposed\n"
    "                   VMET_Calibration_SN<serial>.json and plots/\n"
    "  --archive        also the raw files in STATION/archive (where quillon moves them after processing)\n"
    "  --airmass LOW HIGH\n"
    "                   the aerosol air masses regressed (default 2 6)\n"
    "  --from, --to     the days of the proposed calibration (local dates, both included; default all)\n"
    "  --no-plots       no gnuplot PNGs\n"
    "\n"
    "Exit status: 0 calibration proposed, 1 failure or no calibration proposed (the reasons on standard error\n"
    "and in the summary), 2 bad usage.\n";

// --help ends with it.
constexpr const char* kExample = "varomet-langley demo/direct demo/langley --airmass 2 6 --from 2021-06-01 --to 2021-06-30";

int fail(const std::string& text) { return command_line::Fail(kProgram, text); }

// yyyymmdd of a "YYYY-MM-DD" text; 0 when it is not one.
std::int64_t dateNumber(const std::string& text) {
    auto parsed = records::DateTime::Parse(text + " 00:00:00");
    if (auto* d = std::get_if<records::DateTime>(&parsed)) return d->Year() * 10000 + d->Month() * 100 + d->Day();
    return 0;
}

bool positiveNumber(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && value > 0;
}

struct Options {
    fs::path station, output;
    bool archive = false, plots = true;
    langley::AirMassRange range;
    langley::Period period;
};

// The options, or the exit status to end with.
std::variant<Options, int> readCommandLine(int argc, char** argv) {
    Options o;
    using command_line::Values;
    using Refusal = std::optional<std::string>;
    auto date = [](const char* option, std::int64_t& day) {
        return [option, &day](Values v) -> Refusal {
            day = dateNumber(v[0]);
            if (day == 0) return std::string(option) + " needs a date YYYY-MM-DD, not " + v[0];
            return std::nullopt;
        };
    };
    const command_line::Option options[] = {
        {"--archive", 0, [&](Values) -> Refusal {
             o.archive = true;
             return std::nullopt;
         }},
        {"--no-plots", 0, [&](Values) -> Refusal {
             o.plots = false;
             return std::nullopt;
         }},
        {"--airmass", 2, [&](Values v) -> Refusal {
             if (!positiveNumber(v[0].c_str(), o.range.low) || !positiveNumber(v[1].c_str(), o.range.high) ||
                 !(o.range.low < o.range.high)) {
                 return "--airmass needs two positive numbers LOW < HIGH";
             }
             return std::nullopt;
         }},
        {"--from", 1, date("--from", o.period.first)},
        {"--to", 1, date("--to", o.period.last)},
    };
    const command_line::Program program{kProgram, kUsage, kHelp, 2, 2, kExample};
    auto read = command_line::ReadCommandLine(program, options, argc, argv);
    if (read.exitStatus) return *read.exitStatus;
    o.station = read.arguments[0];
    o.output = read.arguments[1];
    return o;
}

// What the calibration reads from the station folder.
struct Station {
    records::GeoLocation location;
    std::string calibrationName;  // VMET_Calibration_SN<serial>.json, the proposal's name too
    records::Calibration calibration;
    instrument::Instrument instrument;
    reference_data::ReferenceTables tables;
};

std::variant<Station, records::Error> readStation(const fs::path& folder) {
    auto settings = station::ReadSettingsFile(folder / "user_settings.ini");
    if (auto* e = std::get_if<records::Error>(&settings)) return *e;
    Station s;
    s.location = station::GeoLocationOf(std::get<station::UserSettings>(settings));

    auto names = file_safety::FindFiles(folder, "VMET_Calibration_SN*.json");
    if (auto* e = std::get_if<records::Error>(&names)) return *e;
    const auto& found = std::get<std::vector<std::string>>(names);
    if (found.size() != 1) return records::Error{"expected exactly one VMET_Calibration_SN*.json in " + folder.string()};
    s.calibrationName = found[0];
    auto read = station::ReadCalibrationFile(folder / s.calibrationName);
    if (auto* e = std::get_if<records::Error>(&read)) return *e;
    s.calibration = std::move(std::get<records::Calibration>(read));
    s.instrument = instrument::DescribeInstrument(s.calibration.SerialNumber);
    if (auto e = station::CheckCalibrationChannels(s.calibration, s.instrument, s.calibrationName)) return *e;

    auto loaded = reference_data::LoadDataFrom(folder / "atmParam.data", {s.location.Latitude},
                                               {s.location.Longitude}, s.instrument.kind);
    if (auto* e = std::get_if<records::Error>(&loaded)) return *e;
    s.tables = std::move(std::get<reference_data::ReferenceTables>(loaded));
    return s;
}

// The raw data files of the instrument in a folder (full paths, name
// order); in the archive also the earlier files of a same name that
// archiving kept as <name>.<n>.csv.
std::variant<std::vector<fs::path>, records::Error> rawFiles(const fs::path& folder,
                                                               const instrument::Instrument& instrument,
                                                               bool archived) {
    const std::string pattern = batch::RawDataPattern(instrument);
    std::vector<std::string> patterns{pattern};
    if (archived) patterns.push_back(pattern.substr(0, pattern.size() - 4) + ".*.csv");
    std::vector<fs::path> files;
    for (const auto& p : patterns) {
        auto names = file_safety::FindFiles(folder, p);
        if (auto* e = std::get_if<records::Error>(&names)) return *e;
        for (const auto& name : std::get<std::vector<std::string>>(names)) files.push_back(folder / name);
    }
    return files;
}

// The raw files of the station, and with --archive those of its archive;
// an error when there are none.
std::variant<std::vector<fs::path>, records::Error> stationRawFiles(const Options& o, const Station& s) {
    std::vector<fs::path> files;
    for (const fs::path& folder : o.archive ? std::vector<fs::path>{o.station, o.station / "archive"}
                                            : std::vector<fs::path>{o.station}) {
        auto more = rawFiles(folder, s.instrument, folder != o.station);
        if (auto* e = std::get_if<records::Error>(&more)) return *e;
        for (auto& f : std::get<std::vector<fs::path>>(more)) files.push_back(std::move(f));
    }
    if (files.empty()) {
        return records::Error{"no raw data files of SN" + std::to_string(s.calibration.SerialNumber) + " in " +
                              o.station.string() + (o.archive ? " or its archive" : "")};
    }
    return files;
}

// The Langley points of every raw file's rows in the air-mass range, and
// the raw files skipped because they could not be read.
struct Points {
    std::vector<langley::LangleyPoint> points;
    std::size_t skipped = 0;
};

std::variant<Points, records::Error> readPoints(const std::vector<fs::path>& files,
                                                const forward_model::RowContext& context,
                                                const langley::AirMassRange& range) {
    Points out;
    for (const auto& file : files) {
        auto rows = langley::ReadRawFile(file);
        if (rows.error) {
            // A damaged file costs its own rows only; the calibration uses the others.
            std::fprintf(stderr, "varomet-langley: skipped: %s\n", rows.error->text.c_str());
            ++out.skipped;
            continue;
        }
        for (const auto& row : rows.rows) {
            auto point = langley::LangleyPointOf(row, context, range);
            if (auto* e = std::get_if<records::Error>(&point)) return records::Error{file.string() + ": " + e->text};
            if (auto& p = std::get<std::optional<langley::LangleyPoint>>(point)) out.points.push_back(std::move(*p));
        }
    }
    return out;
}

// Into the output folder, under its lock: the calibration history, the
// plots, and the proposal when the evidence rules pass (else an earlier
// one is removed). The exit status.
int writeOutputs(const Options& o, const Station& s, const std::vector<langley::HalfDay>& days,
                 const langley::ChannelRoles& roles, std::size_t files, std::size_t skipped) {
    std::error_code ec;
    fs::create_directories(o.output, ec);
    if (ec) return fail("cannot create " + o.output.string() + ": " + ec.message());
    auto lock = file_safety::LockOutputFolder(o.output, "varomet-langley");
    if (auto* e = std::get_if<records::Error>(&lock)) return fail(e->text);
    const auto historyPath = o.output / fmt::format("calibration_history_SN{:03}.csv", s.calibration.SerialNumber);
    if (auto e = file_safety::ReplaceFile(historyPath, langley::HistoryCsv(days))) return fail(e->text);

    if (o.plots) {
        const auto plotFolder = o.output / "plots";
        fs::create_directories(plotFolder, ec);
        if (ec) return fail("cannot create " + plotFolder.string() + ": " + ec.message());
        auto drawn = langley::DrawPlots(days, plotFolder);
        if (auto* e = std::get_if<records::Error>(&drawn)) return fail(e->text);
        std::printf("plots:    %zu PNGs in %s\n", std::get<std::vector<fs::path>>(drawn).size(), plotFolder.c_str());
    }
    std::printf("history:  %s\n", historyPath.c_str());

    const auto proposal = langley::ProposeCalibration(days, s.calibration, o.period);
    const auto check = langley::CheckEvidence(days, o.period, s.calibration.CalibrationFactors.size(), roles.water);
    std::printf("varomet-langley: %zu raw files (%zu skipped)\n%s", files, skipped,
                langley::RunSummary(days, o.period, proposal, check, s.calibration.CalibrationFactors).c_str());
    std::fflush(stdout);
    const auto proposalPath = o.output / s.calibrationName;
    if (!check.Passed()) {
        // A proposal left from an earlier run would look like this run's.
        fs::remove(proposalPath, ec);
        if (ec) return fail("cannot remove the earlier proposal " + proposalPath.string() + ": " + ec.message());
        return fail("no calibration proposed (" + std::to_string(check.failures.size()) +
                    " evidence rule(s) failed, listed above); the history is written");
    }
    if (auto e = file_safety::ReplaceFile(proposalPath, calibration_history::CalibrationJson(proposal.calibration))) {
        return fail(e->text);
    }
    std::printf("proposed: %s\n", proposalPath.c_str());
    // A raw file that could not be read cost its own rows; the run says so.
    return skipped == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = readCommandLine(argc, argv);
    if (const int* status = std::get_if<int>(&options)) return *status;
    const auto& o = std::get<Options>(options);
    if (!fs::is_directory(o.station)) return fail(o.station.string() + " is not a folder");
    if (file_safety::IsWithin(o.output, o.station)) {
        return fail("the output folder " + o.output.string() + " lies in the station folder " + o.station.string() +
                    "; choose a folder outside it (a second calibration file there would stop quillon)");
    }

    auto station = readStation(o.station);
    if (auto* e = std::get_if<records::Error>(&station)) return fail(e->text);
    const auto& s = std::get<Station>(station);
    const forward_model::RowContext context{s.instrument, s.tables, s.calibration, s.location};
    auto roles = langley::ChannelRolesOf(context);
    if (auto* e = std::get_if<records::Error>(&roles)) return fail(e->text);

    auto files = stationRawFiles(o, s);
    if (auto* e = std::get_if<records::Error>(&files)) return fail(e->text);
    const auto& found = std::get<std::vector<fs::path>>(files);
    auto points = readPoints(found, context, o.range);
    if (auto* e = std::get_if<records::Error>(&points)) return fail(e->text);
    auto& read = std::get<Points>(points);
    const auto days = langley::CalibrateHalfDays(std::move(read.points), std::get<langley::ChannelRoles>(roles),
                                                 langley::ObjectiveCriteria{});
    return writeOutputs(o, s, days, std::get<langley::ChannelRoles>(roles), found.size(), read.skipped);
}
