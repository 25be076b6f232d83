// The logical raw files of a station's archive gathered by day: the day of
// a file is that of its latest row, as quillon dates its daily summary,
// and every file of one day becomes one raw file for quillon, so that the
// day gets one summary holding all its rows (archived_raw_files.h).
#pragma once

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "reprocess_plan.h"
#include "records/error.h"

namespace reprocess {

struct ArchiveDays {
    std::vector<PlannedFile> days;  // day order; name and sources set
    // The days (and the files without a dated row) that cannot be
    // reprocessed: a version holds a line that is not a row. Each text
    // names the version and the line.
    std::vector<records::Error> refused;
};

// Reads archive once, line by line; from and to (both included) select
// the days. A folder that cannot be listed fails.
std::variant<ArchiveDays, records::Error> DateArchive(const std::filesystem::path& archive, const std::string& pattern,
                                                      calibration_history::DayNumber from,
                                                      calibration_history::DayNumber to);

}  // namespace reprocess
