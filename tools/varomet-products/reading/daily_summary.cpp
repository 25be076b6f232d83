/*
 * Parses a daily summary into numbers and converts between clock times and UTC. ReadDailySummary
 * pulls lines from InputLines, checks the two leading headers, then turns each non-blank line into
 * a row whose UTC time comes from its own stamp and zone. The first bad line fails the whole file,
 * so a caller gets a complete summary or an error. UtcSeconds also serves the row keys of the
 * daily spectra, with a zone of 0.
 */
#include "reading/daily_summary.h"

#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "reading/input_lines.h"
#include "reading/text_number.h"

namespace reading {

// A result equal to header.size() means the column is absent, so compare before indexing the
// values of a row with it. If a header occurs twice, the first position is returned.
std::size_t DailySummary::Column(outputs::Column column) const {
    const std::string_view name = outputs::Entry(column).header;
    for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i] == name) return i;
    return header.size();
}

// The zone is subtracted because it counts east of UTC: 1970-01-02 01:30:00 in zone 2 gives 86400
// + 5400 - 7200 = 84600, which is 23:30:00 UTC the day before.
double UtcSeconds(const records::DateTime& local, double zoneHours) {
    using namespace std::chrono;
    const auto days =
        sys_days(year_month_day(year(static_cast<int>(local.Year())), month(static_cast<unsigned>(local.Month())),
                                day(static_cast<unsigned>(local.Day()))))
            .time_since_epoch()
            .count();
    const double clock = static_cast<double>(local.Hour() * 3600 + local.Minute() * 60 + local.Second()) +
                         static_cast<double>(local.Nanosecond()) / 1e9;
    return static_cast<double>(days) * 86400 + clock - zoneHours * 3600;
}

std::string IsoUtc(double utcSeconds) {
    using namespace std::chrono;
    // Rounding down, not toward zero, keeps times before 1970 right: -0.5 becomes -1 and prints as
    // 1969-12-31T23:59:59Z.
    const auto whole = static_cast<std::int64_t>(std::floor(utcSeconds));
    const sys_seconds t{seconds(whole)};
    const auto d = floor<days>(t);
    const year_month_day ymd(d);
    const hh_mm_ss clock(t - d);
    return fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}Z", static_cast<int>(ymd.year()),
                       static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), clock.hours().count(),
                       clock.minutes().count(), clock.seconds().count());
}

std::variant<DailySummary, records::Error> ReadDailySummary(const std::filesystem::path& path) {
    auto opened = InputLines::Open(path, kMaxSummaryBytes, kMaxSummaryLine);
    if (auto* e = std::get_if<records::Error>(&opened)) return *e;
    auto& lines = std::get<InputLines>(opened);
    const std::string name = path.string();
    std::string line;
    if (!lines.Next(line)) {
        if (lines.error()) return *lines.error();
        return records::Error{name + ": line 1: empty, not a daily summary"};
    }
    DailySummary summary;
    for (auto f : SplitFields(line)) summary.header.emplace_back(f);
    if (summary.header.size() < 2 || summary.header[0] != "Time stamp" || summary.header[1] != "Time zone (hr)")
        return records::Error{name + ": line 1: not a daily summary (expected \"Time stamp,Time zone (hr),...\")"};

    while (lines.Next(line)) {
        if (line.empty()) continue;
        const auto fields = SplitFields(line);
        const auto where = fmt::format("{}: line {}: ", name, lines.lineNumber());
        // Equal counts let an index found in the header be used on the values of a row, and
        // guarantee the zone at index 1.
        if (fields.size() != summary.header.size())
            return records::Error{
                fmt::format("{}{} fields, the header has {}", where, fields.size(), summary.header.size())};
        auto stamp = records::DateTime::Parse(fields[0]);
        if (std::holds_alternative<records::Error>(stamp))
            return records::Error{where + "time stamp \"" + Quote(fields[0]) + "\" is not YYYY-MM-DD hh:mm:ss"};
        SummaryRow row;
        row.localText = std::string(fields[0]);
        row.local = std::get<records::DateTime>(stamp);
        row.values.assign(fields.size(), NAN);
        // Starts at 1 because field 0 is the time stamp, which is text; its value stays NaN.
        for (std::size_t c = 1; c < fields.size(); ++c) {
            const auto value = ParseNumber(fields[c]);
            if (!value)
                return records::Error{where + "column \"" + Quote(summary.header[c]) + "\": \"" + Quote(fields[c]) +
                                        "\" is not a number"};
            row.values[c] = *value;
        }
        row.timeZoneHours = row.values[1];
        // Also keeps the UTC time and its calendar arithmetic in range (a
        // zone of 1e308 or NaN would overflow the conversion to seconds).
        if (!(row.timeZoneHours >= kMinTimeZoneHours && row.timeZoneHours <= kMaxTimeZoneHours))
            return records::Error{fmt::format("{}time zone \"{}\" is outside {}..{} h", where, Quote(fields[1]),
                                              kMinTimeZoneHours, kMaxTimeZoneHours)};
        row.utcSeconds = UtcSeconds(row.local, row.timeZoneHours);
        summary.rows.push_back(std::move(row));
    }
    // Next returns false both at the end and on a failure; without this test a file cut short by a
    // read error would pass as complete.
    if (lines.error()) return *lines.error();
    return summary;
}

}  // namespace reading
