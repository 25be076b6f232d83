// A day's products at the data levels it no longer has. A day made at one
// level (data_level.h) was perhaps made at another before: a day that
// reached 2.0 once its calibration was bracketed has _L1.5 files from the
// runs before, a day whose calibration became provisional an _L2.0 file
// that still says "interpolated between ...". Those files, and their state
// files (day_state.h), are removed when the day is made, so that a folder
// never holds a day at two levels.
//
// Only names of that day's, serial's and level's pattern are touched, each
// a regular file directly in the output folder: the names are taken from a
// descriptor of the folder (unlinkat), so no link on the way is followed; a
// link, FIFO or folder at such a name is left as it is. The caller holds the
// folder's lock.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "levels/data_level.h"
#include "records/error.h"

namespace assembly {

// The names of the products of a day ("<date>_VMET_SN<serial>") at a level:
// the NetCDF file, the CSV file and the state file.
std::vector<std::string> LevelProductNames(const std::string& dayStem, levels::DataLevel level);

// Removes the day's products at every level but keep (every level when
// keep is empty); returns the names removed, or the first failure.
std::variant<std::vector<std::string>, records::Error> RemoveDayLevels(const std::filesystem::path& outputFolder,
                                                                       const std::string& dayStem,
                                                                       std::optional<levels::DataLevel> keep);

}  // namespace assembly
