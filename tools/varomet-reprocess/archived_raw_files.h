// The raw rows of a station's archive, one logical raw file at a time.
//
// quillon moves each processed raw file into archive/; an archived file of
// the same name with other bytes is first renamed to <stem>.<n>.csv
// (file_safety/archive.h), so one raw file name may stand for several
// versions: <stem>.1.csv, <stem>.2.csv, ... (older) and <stem>.csv (the
// latest). Their rows are merged by timestamp (the first field): a row in
// several versions counts once; rows of one timestamp that differ between
// versions are conflicts, reported and left out (which one is right cannot
// be told from the files).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "records/date_time.h"
#include "records/error.h"

namespace reprocess {

struct RawVersion {
    std::string name;  // file name, for the reports
    std::string text;
};

struct Conflict {
    std::string timestamp;
    std::vector<std::string> versions;  // the names holding a different row of that timestamp
};

struct MergedRawFile {
    std::string name;    // the plain name, <stem>.csv
    std::string header;  // the latest version's header line
    std::vector<std::string> rows;  // in time order, without line ends
    records::DateTime last;         // timestamp of the last row (dates quillon's summary)
    std::size_t repeated = 0;       // rows found again in another version (or again in one)
    std::vector<Conflict> conflicts;
};

// Merges the versions, oldest first (the latest last); name is the plain
// name. A row whose first field is not a timestamp fails with the version's
// name and line.
std::variant<MergedRawFile, records::Error> MergeVersions(const std::string& name,
                                                            const std::vector<RawVersion>& versions);

// The version files of each raw data file name in the folder: for every
// plain name matching pattern (e.g. "*_VMET_Raw_Data_SN120.csv") or a
// numbered version of one, the files oldest first. Name order.
struct RawFileVersions {
    std::string name;
    std::vector<std::filesystem::path> files;
};
std::variant<std::vector<RawFileVersions>, records::Error> FindRawFileVersions(const std::filesystem::path& folder,
                                                                                 const std::string& pattern);

}  // namespace reprocess
