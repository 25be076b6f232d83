/*
 * Gathers the logical raw files of an archive into one planned file per day. Each file is dated
 * from its rows, dropped when its day lies outside the range, and otherwise filed in a map ordered
 * by day. That map is then turned into planned days or refusals. A bad line is kept beside its day
 * until the end, so only a failure to find the files ends the call early.
 */
#include "archive_days.h"

#include <map>

#include <fmt/format.h>

#include "calibration_history/printable_name.h"

namespace reprocess {

std::variant<ArchiveDays, records::Error> DateArchive(const std::filesystem::path& archive, const std::string& pattern,
                                                      calibration_history::DayNumber from,
                                                      calibration_history::DayNumber to) {
    auto versions = FindRawFileVersions(archive, pattern);
    if (auto* e = std::get_if<records::Error>(&versions)) return *e;
    struct Day {
        std::vector<RawFileVersions> sources;
        records::MaybeError refused;
    };
    std::map<calibration_history::DayNumber, Day> byDay;
    ArchiveDays out;
    for (auto& v : std::get<std::vector<RawFileVersions>>(versions)) {
        const DatedFile dated = LatestRow(v.files);
        if (!dated.latest) {
            // Nothing dates it: a header alone is nothing to reprocess, a
            // file of lines that are not rows may belong to any day.
            if (dated.error)
                out.refused.push_back({fmt::format("{}: {}: not reprocessed (no row dates it)",
                                                   calibration_history::PrintableName(v.name), dated.error->text)});
            continue;
        }
        const auto day = DayOf(*dated.latest);
        // The range is tested before the error is looked at, so a bad line in a file dated outside
        // the range refuses nothing.
        if (day < from || day > to) continue;
        auto& d = byDay[day];
        // One bad source refuses its whole day, good sources included; the first error met is the
        // one reported.
        if (dated.error && !d.refused) d.refused = dated.error;
        d.sources.push_back(std::move(v));
    }
    for (auto& [day, d] : byDay) {
        if (d.refused) {
            out.refused.push_back({fmt::format("{}: {}: the day is not reprocessed", calibration_history::DayText(day),
                                               d.refused->text)});
            continue;
        }
        PlannedFile p;
        // Sources arrive in name order, so a day holding a.csv and b.csv is planned as a.csv.
        p.name = d.sources.front().name;
        p.day = day;
        p.sources = std::move(d.sources);
        out.days.push_back(std::move(p));
    }
    return out;
}

}  // namespace reprocess
