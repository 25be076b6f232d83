// Moving a processed raw data file into <executable folder>/archive/, so that
// the next run does not process it again.
//
// No step can lose a raw file or leave it in two places:
// - on one file system the move is a single rename(2), so a crash leaves the
//   file either in the station folder or in the archive;
// - only where the archive lies on another file system (EXDEV), or the raw
//   file is a symbolic link, is the file copied to a temporary name in the
//   archive, flushed, renamed into place, and the original name deleted
//   after that;
// - an archived file of the same name whose bytes differ (a logger that starts
//   a second file of the same day after the first was archived) is first
//   renamed to the next free numbered name, "<stem>.1.csv", "<stem>.2.csv",
//   ..., so the plain name always holds the latest file and the numbers count
//   up in the order of archiving. The numbered names end in ".N.csv", not in
//   "_SN<serial>.csv", so they never match the raw data pattern, even when put
//   back beside the executable. An identical archived file is simply replaced.
#pragma once

#include <filesystem>
#include <string>

#include "records/error.h"

namespace file_safety {

// The name under which the n-th earlier copy of an archived file is kept:
// "2021-06-15_VMET_Raw_Data_SN120.csv", 1 -> "2021-06-15_VMET_Raw_Data_SN120.1.csv".
std::string NumberedArchiveName(const std::string& filename, int n);

// Moves base/filename to base/archive/filename as described above. If only
// the deletion after a copy across file systems fails, the file is in both
// places and the failure is returned.
records::MaybeError ArchiveFileIn(const std::filesystem::path& base, const std::string& filename);

// The same in the executable's folder.
records::MaybeError putFiletoArchinve(const std::string& filename);

}  // namespace file_safety
