#include "daily_summary.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "raw_input/csv_records.h"
#include "text_number.h"

namespace products {

std::size_t DailySummary::Column(const std::string& name) const {
    for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i] == name) return i;
    return header.size();
}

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
    std::ifstream in(path, std::ios::binary);
    if (!in) return records::Error{"cannot open " + path.string()};
    std::ostringstream text;
    text << in.rdbuf();
    const std::string name = path.string();
    auto records = raw_input::ReadCsvRecords(text.str(), name);
    if (auto* e = std::get_if<records::Error>(&records)) return *e;
    auto& all = std::get<std::vector<raw_input::CsvRecord>>(records);
    if (all.empty() || all[0].fields.size() < 2 || all[0].fields[0] != "Time stamp" ||
        all[0].fields[1] != "Time zone (hr)")
        return records::Error{name + ": line 1: not a daily summary (expected \"Time stamp,Time zone (hr),...\")"};

    DailySummary summary;
    summary.header = all[0].fields;
    for (std::size_t r = 1; r < all.size(); ++r) {
        const auto& fields = all[r].fields;
        const auto where = fmt::format("{}: line {}: ", name, all[r].line);
        auto stamp = records::DateTime::Parse(fields[0]);
        if (std::holds_alternative<records::Error>(stamp))
            return records::Error{where + "time stamp \"" + fields[0] + "\" is not YYYY-MM-DD hh:mm:ss"};
        SummaryRow row;
        row.localText = fields[0];
        row.local = std::get<records::DateTime>(stamp);
        row.values.assign(fields.size(), NAN);
        for (std::size_t c = 1; c < fields.size(); ++c) {
            const auto value = ParseNumber(fields[c]);
            if (!value)
                return records::Error{where + "column \"" + summary.header[c] + "\": \"" + fields[c] +
                                        "\" is not a number"};
            row.values[c] = *value;
        }
        row.timeZoneHours = row.values[1];
        row.utcSeconds = UtcSeconds(row.local, row.timeZoneHours);
        summary.rows.push_back(std::move(row));
    }
    return summary;
}

}  // namespace products
