// Which calibration each archived day is reprocessed with, and the groups
// of consecutive days that share one (one scratch station each).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "archived_raw_files.h"
#include "calibration_history/daily_calibration.h"
#include "calibration_history/daily_calibration_file.h"

namespace reprocess {

// One day of the archive: its logical raw files, merged into one raw file
// for quillon (named after the first), and the counts of that merge.
struct PlannedFile {
    std::string name;                      // the raw file quillon processes
    std::vector<RawFileVersions> sources;  // the day's logical files, name order
    calibration_history::DayNumber day = 0;  // of the latest row
    calibration_history::DayCalibration calibration;
    std::size_t rows = 0, repeated = 0, conflicting = 0;  // set when the day is merged
};

struct Group {
    std::vector<std::size_t> files;  // indices into the planned files
    records::Calibration calibration;
};

// The day number of a timestamp's calendar date.
calibration_history::DayNumber DayOf(const records::DateTime& t);

// Files sorted by (day, name); consecutive files with the same calibration
// (every field) form a group.
std::vector<Group> GroupByCalibration(std::vector<PlannedFile>& files);

// The record line of a planned file; history names the calibration files.
calibration_history::DayRecord RecordOf(const PlannedFile& file,
                                        const std::vector<calibration_history::DatedCalibration>& history);

}  // namespace reprocess
