// The raw rows of a station's archive, one day at a time.
//
// quillon moves each processed raw file into archive/; an archived file of
// the same name with other bytes is first renamed to <stem>.<n>.csv
// (file_safety/archive.h), so one raw file name may stand for several
// versions: <stem>.1.csv, <stem>.2.csv, ... (older) and <stem>.csv (the
// latest). A raw file that quillon found changed after its move is put back
// as unread-<k>-<name> when a new file took its name meanwhile, and is
// archived later under that name: it holds rows of the same day. All of
// these stand for one logical raw file, <name>.
//
// quillon dates a daily summary by the last row of its raw file, and a
// second raw file of that day would replace the summary of the first. So
// the rows of every logical file of one day are merged into one raw file
// by timestamp (the first field): a row in several versions counts once;
// rows of one timestamp that differ between versions are conflicts, named
// and left out (which one is right cannot be told from the files).
//
// The archive is read twice, line by line: once to date each logical file
// (the day of its latest row), then once per day for its merge, so that
// memory holds one day's rows, not the archive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "records/date_time.h"
#include "records/error.h"

namespace reprocess {

// A raw data file of a day holds some megabytes; a version larger than
// this is not one, and a line longer than kMaxLineBytes is no raw row.
inline constexpr std::uintmax_t kMaxVersionBytes = 1ull << 30;
inline constexpr std::size_t kMaxLineBytes = 1 << 16;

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

// The same, reading the version files line by line (each a regular file of
// at most kMaxVersionBytes, lines of at most kMaxLineBytes).
std::variant<MergedRawFile, records::Error> MergeVersionFiles(const std::string& name,
                                                                const std::vector<std::filesystem::path>& files);

// The version files of each logical raw data file in the folder: for every
// plain name matching pattern (e.g. "*_VMET_Raw_Data_SN120.csv"), a numbered
// version of one or an unread-<k>- copy, the files oldest first: the
// unread copies (by k, each with its numbered versions), then the numbered
// versions, then the plain name. Name order.
struct RawFileVersions {
    std::string name;
    std::vector<std::filesystem::path> files;
};
std::variant<std::vector<RawFileVersions>, records::Error> FindRawFileVersions(const std::filesystem::path& folder,
                                                                                 const std::string& pattern);

// The latest timestamp of the rows of a logical file's versions (nullopt
// when they hold no row) and the first line that is not a row (no
// timestamp, too long, an unreadable version), named by version and line.
struct DatedFile {
    std::optional<records::DateTime> latest;
    records::MaybeError error;
};
DatedFile LatestRow(const std::vector<std::filesystem::path>& files);

}  // namespace reprocess
