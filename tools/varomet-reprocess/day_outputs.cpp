/*
 * Checks the summary that a scratch station holds for one day, then replaces that day's files in
 * the output tree. Both the new and the earlier summary are read and parsed before the tree is
 * changed, so a summary that cannot be used leaves it untouched. The earlier summary's rows tell
 * which spectra to remove, and the new one's rows tell which to move in. The summary itself goes
 * last, so until then the tree keeps the earlier one with its list of spectra.
 */
#include "day_outputs.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "calibration_history/calibration_index.h"
#include "file_safety/input_file.h"
#include "outputs/spectrum_file.h"
#include "outputs/summary_file.h"
#include "records/date_time.h"
#include "records/records.h"
#include "spectra_file/day_spectra.h"

namespace reprocess {

namespace {

namespace fs = std::filesystem;

// The timestamps of a summary's rows (the first field of every line after
// the header); a row without one fails naming the file and line.
std::variant<std::vector<records::DateTime>, records::Error> summaryTimestamps(std::string_view text,
                                                                               const fs::path& file) {
    std::vector<records::DateTime> out;
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // number is raised before the other tests, so the header and blank lines count too and an
        // error names the line as an editor shows it. A lone "\r" is a blank line of a file with
        // CR LF ends.
        if (++number == 1 || line.empty() || line == "\r") continue;
        auto time = records::DateTime::Parse(line.substr(0, line.find(',')));
        if (auto* e = std::get_if<records::Error>(&time))
            return records::Error{fmt::format("{}: line {}: {}", file.string(), number, e->text)};
        out.push_back(std::get<records::DateTime>(time));
    }
    return out;
}

// The root is left empty, so the path is relative and fits under the scratch station as well as
// the output tree. Only Timestamp is set, so the path must not come to depend on another field of
// the row.
fs::path spectrumOf(const records::DateTime& t, const instrument::Instrument& instrument) {
    records::ProcessedData row;
    row.Timestamp = t;
    return outputs::SpectrumFilePath(fs::path(), row, instrument);
}

fs::path summaryOf(calibration_history::DayNumber day, const instrument::Instrument& instrument) {
    // A DayNumber counts days from 1970-01-01: 18779 becomes 2021-06-01.
    const std::chrono::year_month_day ymd{std::chrono::sys_days(std::chrono::days(day))};
    return outputs::SummaryFilePath(fs::path(), static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                                    static_cast<unsigned>(ymd.day()), instrument);
}

fs::path dailySpectraOf(calibration_history::DayNumber day, const instrument::Instrument& instrument) {
    const std::chrono::year_month_day ymd{std::chrono::sys_days(std::chrono::days(day))};
    return spectra_file::DaySpectraPath(fs::path(), static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                                        static_cast<unsigned>(ymd.day()), instrument);
}

}  // namespace

records::MaybeError CollectDay(const OutputTree& tree, const fs::path& scratchStation, const PlannedFile& day,
                               const instrument::Instrument& instrument) {
    const fs::path summary = summaryOf(day.day, instrument);
    const std::string date = calibration_history::DayText(day.day);
    std::error_code ec;
    if (!fs::is_regular_file(scratchStation / summary, ec))
        return records::Error{fmt::format("{}: quillon wrote no summary of the day ({} rows given): the day is not "
                                          "reprocessed",
                                          date, day.rows)};
    auto text = file_safety::ReadRegularFile(scratchStation / summary, kMaxSummaryBytes, "a daily summary");
    if (auto* e = std::get_if<records::Error>(&text)) return *e;
    auto now = summaryTimestamps(std::get<std::string>(text), scratchStation / summary);
    if (auto* e = std::get_if<records::Error>(&now)) return *e;
    const auto& rows = std::get<std::vector<records::DateTime>>(now);
    // The counts must be equal, so a summary with too many rows is refused like one with too few.
    // day.rows has to be set from the merged rows before this call.
    if (rows.size() != day.rows)
        return records::Error{fmt::format("{}: quillon's summary holds {} of the {} rows given: the day is not "
                                          "reprocessed",
                                          date, rows.size(), day.rows)};

    auto earlier = tree.Read(summary, kMaxSummaryBytes);
    if (auto* e = std::get_if<records::Error>(&earlier)) return *e;
    // No earlier summary in the tree means that there are no spectra to remove, not a failure.
    if (const auto& old = std::get<std::optional<std::string>>(earlier)) {
        auto before = summaryTimestamps(*old, tree.root() / summary);
        if (auto* e = std::get_if<records::Error>(&before)) return *e;
        // This has to come before the new spectra are moved in: a row found in both summaries has
        // the same path in both, and removing it afterwards would delete the new file.
        for (const auto& t : std::get<std::vector<records::DateTime>>(before))
            if (auto e = tree.Remove(spectrumOf(t, instrument))) return e;
    }
    for (const auto& t : rows) {
        const fs::path spectrum = spectrumOf(t, instrument);
        // A row without a spectrum in the scratch station is passed over, as not every row gives
        // one. The overload with ec reports a file that cannot be examined as false and does not
        // throw.
        if (!fs::is_regular_file(scratchStation / spectrum, ec)) continue;
        if (auto e = tree.MoveIn(scratchStation / spectrum, spectrum)) return e;
    }
    // The day's daily spectra file (DailySpectraFile <1>) replaces the
    // earlier one; where the run wrote none (the setting off), the earlier
    // file goes, as the earlier summary's spectrum CSVs went.
    const fs::path daily = dailySpectraOf(day.day, instrument);
    if (fs::is_regular_file(scratchStation / daily, ec)) {
        if (auto e = tree.MoveIn(scratchStation / daily, daily)) return e;
    } else if (auto e = tree.Remove(daily)) {
        return e;
    }
    // Any failure above returns before this step, so the new summary enters the tree only once its
    // spectra are in place.
    return tree.MoveIn(scratchStation / summary, summary);
}

}  // namespace reprocess
