/*
 * Looks up the time zone of each requested clock time in the daily summaries of an instrument.
 * TimeZonesOf starts at the date of the earliest clock and moves on day by day, while readSummary
 * adds the matches of one file to a shared map. The result is all or nothing: either each clock
 * has a zone or the caller gets an error.
 */
#include "time_zones.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "file_safety/input_file.h"
#include "outputs/column_catalogue.h"
#include "outputs/summary_file.h"
#include "spectra_file/day_spectra.h"

namespace varomet_spectra {

namespace {

// A year of one-second rows stays far below this.
constexpr std::uintmax_t kMaxSummaryBytes = std::uintmax_t{1} << 30;

// Empty fields are kept: "a,,b" gives three and an empty line gives one. The views point into
// line, whose text must outlive them.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    for (std::size_t start = 0;;) {
        const std::size_t comma = line.find(',', start);
        out.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return out;
        start = comma + 1;
    }
}

// Adds the zones of the summary at path that clocks ask for.
records::MaybeError readSummary(const std::filesystem::path& path, const std::set<std::int64_t>& clocks,
                                std::map<std::int64_t, double>& zones) {
    auto text = file_safety::ReadRegularFile(path, kMaxSummaryBytes, "a daily summary", file_safety::Links::Refuse);
    if (auto* error = std::get_if<records::Error>(&text)) return *error;
    const std::string_view all = std::get<std::string>(text);
    const std::string_view stampHeader = outputs::Entry(outputs::Column::TimeStamp).header;
    const std::string_view zoneHeader = outputs::Entry(outputs::Column::TimeZone).header;
    std::size_t stampAt = 0, zoneAt = 0, lineNumber = 0;
    bool header = true;
    // A final newline does not produce an extra empty row, and a last line without one is still
    // read. An empty file runs no pass and adds no zones, which TimeZonesOf then notices.
    for (std::size_t start = 0; start < all.size(); ++lineNumber) {
        std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        const auto cells = fields(all.substr(start, end - start));
        start = end + 1;
        const std::string where = path.string() + ":" + std::to_string(lineNumber + 1);
        if (header) {
            header = false;
            // Columns are found by header text, so their position may vary. A header not found
            // gives the index cells.size(), which the next test catches.
            stampAt = std::find(cells.begin(), cells.end(), stampHeader) - cells.begin();
            zoneAt = std::find(cells.begin(), cells.end(), zoneHeader) - cells.begin();
            if (stampAt == cells.size() || zoneAt == cells.size())
                return records::Error{where + ": no \"" + std::string(zoneHeader) + "\" column"};
            continue;
        }
        if (cells.size() <= std::max(stampAt, zoneAt)) return records::Error{where + ": too few fields"};
        auto stamp = records::DateTime::Parse(cells[stampAt]);
        if (auto* error = std::get_if<records::Error>(&stamp)) return records::Error{where + ": " + error->text};
        const std::int64_t clock = spectra_file::ClockSeconds(std::get<records::DateTime>(stamp));
        // Tested after the stamp is parsed, so a malformed stamp fails the file even in a row
        // nobody asked for, while a zone is checked only in requested rows.
        if (!clocks.contains(clock)) continue;
        // A copy, because strtod needs a terminated string and a view into the file has no
        // terminator.
        const std::string zoneText(cells[zoneAt]);
        char* after = nullptr;
        const double zone = std::strtod(zoneText.c_str(), &after);
        // strtod must have consumed the whole field: "2x" stops at the x and fails. Empty text
        // needs its own test, as there the start and the end are the same place.
        if (zoneText.empty() || after != zoneText.c_str() + zoneText.size())
            return records::Error{where + ": the time zone \"" + zoneText + "\" is no number"};
        // If a clock time occurs again, the later row wins.
        zones[clock] = zone;
    }
    return std::nullopt;
}

}  // namespace

std::variant<std::map<std::int64_t, double>, records::Error> TimeZonesOf(const std::filesystem::path& station,
                                                                          const instrument::Instrument& instrument,
                                                                          const std::set<std::int64_t>& clocks) {
    std::map<std::int64_t, double> zones;
    // Needed before *clocks.begin(), which is invalid on an empty set.
    if (clocks.empty()) return zones;
    const auto first = spectra_file::ClockTime(*clocks.begin());
    // zones only ever receives keys from clocks, so equal sizes mean that all are found and no
    // further summary need be opened.
    for (int after = 0; after <= kSummaryDaysAfter && zones.size() < clocks.size(); ++after) {
        // Adding whole days in seconds carries over month ends: one day after 30 June is 1 July.
        const auto date = spectra_file::ClockTime(spectra_file::ClockSeconds(first) + after * std::int64_t{86400});
        const auto path = outputs::SummaryFilePath(station, date.Year(), date.Month(), date.Day(), instrument);
        std::error_code ec;
        // A missing summary is skipped, but a link counts as present, so it reaches readSummary,
        // which asks for links to be refused.
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) continue;
        if (auto error = readSummary(path, clocks, zones)) return *error;
    }
    // Names the first clock without a zone; passing this loop is what lets readDay use at() on the
    // result.
    for (const std::int64_t clock : clocks) {
        if (!zones.contains(clock)) {
            return records::Error{"no daily summary holds the time zone of the row " +
                                    spectra_file::ClockTime(clock).Format() + " (looked in the summaries of " +
                                    std::to_string(kSummaryDaysAfter + 1) + " days from its date)"};
        }
    }
    return zones;
}

}  // namespace varomet_spectra
