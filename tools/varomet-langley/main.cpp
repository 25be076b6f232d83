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
#include <vector>

#include <fmt/format.h>

#include "batch/process_data.h"
#include "calibration_history.h"
#include "calibration_history/calibration_json.h"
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
#include "records/version.h"
#include "station/calibration_file.h"
#include "station/user_settings.h"

namespace {

namespace fs = std::filesystem;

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

int fail(const std::string& text) {
    std::fprintf(stderr, "varomet-langley: %s\n", text.c_str());
    return 1;
}

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

int badUsage(const std::string& text) {
    std::fprintf(stderr, "varomet-langley: %s\n", text.c_str());
    return usage();
}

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

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    bool archive = false, plots = true;
    langley::AirMassRange range;
    langley::Period period;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--version" && argc == 2) {
            std::printf("varomet-langley %s\n", std::string(records::VersionText()).c_str());
            return 0;
        }
        if (arg == "--help" && argc == 2) {
            std::fputs(kUsage, stdout);
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (arg == "--archive") {
            archive = true;
        } else if (arg == "--no-plots") {
            plots = false;
        } else if (arg == "--airmass" && i + 2 < argc) {
            if (!positiveNumber(argv[i + 1], range.low) || !positiveNumber(argv[i + 2], range.high) ||
                !(range.low < range.high)) {
                return badUsage("--airmass needs two positive numbers LOW < HIGH");
            }
            i += 2;
        } else if ((arg == "--from" || arg == "--to") && i + 1 < argc) {
            const std::int64_t d = dateNumber(argv[++i]);
            if (d == 0) return badUsage(arg + " needs a date YYYY-MM-DD, not " + argv[i]);
            (arg == "--from" ? period.first : period.last) = d;
        } else if (!arg.empty() && arg[0] == '-') {
            return usage();
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) return usage();
    const fs::path station = positional[0];
    const fs::path output = positional[1];
    if (!fs::is_directory(station)) return fail(station.string() + " is not a folder");
    if (file_safety::IsWithin(output, station)) {
        return fail("the output folder " + output.string() + " lies in the station folder " + station.string() +
                    "; choose a folder outside it (a second calibration file there would stop quillon)");
    }

    auto settings = station::ReadSettingsFile(station / "user_settings.ini");
    if (auto* e = std::get_if<records::Error>(&settings)) return fail(e->text);
    const auto loc = station::GeoLocationOf(std::get<station::UserSettings>(settings));

    auto names = file_safety::FindFiles(station, "VMET_Calibration_SN*.json");
    if (auto* e = std::get_if<records::Error>(&names)) return fail(e->text);
    const auto& found = std::get<std::vector<std::string>>(names);
    if (found.size() != 1) return fail("expected exactly one VMET_Calibration_SN*.json in " + station.string());
    auto read = station::ReadCalibrationFile(station / found[0]);
    if (auto* e = std::get_if<records::Error>(&read)) return fail(e->text);
    const auto& calibration = std::get<records::Calibration>(read);
    const instrument::Instrument instrument = instrument::DescribeInstrument(calibration.SerialNumber);
    if (auto e = station::CheckCalibrationChannels(calibration, instrument, found[0])) return fail(e->text);

    auto loaded = reference_data::LoadDataFrom(station / "atmParam.data", {loc.Latitude}, {loc.Longitude},
                                               instrument.kind);
    if (auto* e = std::get_if<records::Error>(&loaded)) return fail(e->text);
    const auto& tables = std::get<reference_data::ReferenceTables>(loaded);
    const forward_model::RowContext context{instrument, tables, calibration, loc};
    auto rolesOrError = langley::ChannelRolesOf(context);
    if (auto* e = std::get_if<records::Error>(&rolesOrError)) return fail(e->text);
    const auto& roles = std::get<langley::ChannelRoles>(rolesOrError);

    std::vector<fs::path> files;
    for (const fs::path& folder : archive ? std::vector<fs::path>{station, station / "archive"}
                                          : std::vector<fs::path>{station}) {
        auto more = rawFiles(folder, instrument, folder != station);
        if (auto* e = std::get_if<records::Error>(&more)) return fail(e->text);
        for (auto& f : std::get<std::vector<fs::path>>(more)) files.push_back(std::move(f));
    }
    if (files.empty()) return fail("no raw data files of SN" + std::to_string(calibration.SerialNumber) + " in " +
                                   station.string() + (archive ? " or its archive" : ""));

    std::vector<langley::LangleyPoint> points;
    std::size_t skipped = 0;
    for (const auto& file : files) {
        auto rows = langley::ReadRawFile(file);
        if (rows.error) {
            // A damaged file costs its own rows only; the calibration uses the others.
            std::fprintf(stderr, "varomet-langley: skipped: %s\n", rows.error->text.c_str());
            ++skipped;
            continue;
        }
        for (const auto& row : rows.rows) {
            auto point = langley::LangleyPointOf(row, context, range);
            if (auto* e = std::get_if<records::Error>(&point)) return fail(file.string() + ": " + e->text);
            if (auto& p = std::get<std::optional<langley::LangleyPoint>>(point)) points.push_back(std::move(*p));
        }
    }
    const auto days = langley::CalibrateHalfDays(std::move(points), roles, langley::ObjectiveCriteria{});

    std::error_code ec;
    fs::create_directories(output, ec);
    if (ec) return fail("cannot create " + output.string() + ": " + ec.message());
    auto lock = file_safety::LockOutputFolder(output, "varomet-langley");
    if (auto* e = std::get_if<records::Error>(&lock)) return fail(e->text);
    const auto historyPath = output / fmt::format("calibration_history_SN{:03}.csv", calibration.SerialNumber);
    if (auto e = file_safety::ReplaceFile(historyPath, langley::HistoryCsv(days))) return fail(e->text);

    if (plots) {
        const auto plotFolder = output / "plots";
        fs::create_directories(plotFolder, ec);
        if (ec) return fail("cannot create " + plotFolder.string() + ": " + ec.message());
        auto drawn = langley::DrawPlots(days, plotFolder);
        if (auto* e = std::get_if<records::Error>(&drawn)) return fail(e->text);
        std::printf("plots:    %zu PNGs in %s\n", std::get<std::vector<fs::path>>(drawn).size(), plotFolder.c_str());
    }
    std::printf("history:  %s\n", historyPath.c_str());

    const auto proposal = langley::ProposeCalibration(days, calibration, period);
    const auto check = langley::CheckEvidence(days, period, calibration.CalibrationFactors.size(), roles.water);
    std::printf("varomet-langley: %zu raw files (%zu skipped)\n%s", files.size(), skipped,
                langley::RunSummary(days, period, proposal, check, calibration.CalibrationFactors).c_str());
    std::fflush(stdout);
    const auto proposalPath = output / found[0];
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
