// A daily summary file of quillon, read back as numbers: the header texts and
// per row the local time stamp, its time zone, the time in UTC and every
// column's value (-1 left as written; the column catalogue,
// outputs/column_catalogue.h, says what it means in each column).
#pragma once

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "outputs/column_catalogue.h"
#include "records/date_time.h"
#include "records/error.h"

namespace reading {

struct SummaryRow {
    std::string localText;       // "Time stamp" as written (site clock)
    records::DateTime local;   // the same, as clock fields
    double timeZoneHours = 0;    // "Time zone (hr)"
    double utcSeconds = 0;       // seconds since 1970-01-01 00:00:00 UTC
    std::vector<double> values;  // one per header column; values[0] (the time stamp) is NaN
};

struct DailySummary {
    std::vector<std::string> header;
    std::vector<SummaryRow> rows;

    // The position of a catalogue column (its header, exactly), or
    // header.size() when the summary has none.
    std::size_t Column(outputs::Column column) const;
};

// Seconds since 1970-01-01 00:00:00 UTC of a site clock time whose zone is
// zoneHours east of UTC.
double UtcSeconds(const records::DateTime& local, double zoneHours);

// "YYYY-MM-DDThh:mm:ssZ" of seconds since 1970-01-01 UTC.
std::string IsoUtc(double utcSeconds);

// The bounds of a daily summary read back: quillon writes one row a
// measurement (a minute's cadence gives about 1 MB a day); anything far
// beyond is not one of its summaries and is refused before it takes memory.
inline constexpr std::size_t kMaxSummaryBytes = 128u << 20;
inline constexpr std::size_t kMaxSummaryLine = 64u << 10;

// The time zones of the world's civil clocks, hours east of UTC (UTC-12 at
// Baker Island to UTC+14 in the Line Islands).
inline constexpr double kMinTimeZoneHours = -12;
inline constexpr double kMaxTimeZoneHours = 14;

// Reads a daily summary streamed (input_lines.h); failures name the file and
// line: a value that is not a number, a time stamp that is not one, a time
// zone outside kMinTimeZoneHours..kMaxTimeZoneHours.
std::variant<DailySummary, records::Error> ReadDailySummary(const std::filesystem::path& path);

}  // namespace reading
