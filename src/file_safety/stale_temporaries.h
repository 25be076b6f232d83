// The temporary files an earlier run left behind when it was killed (kill -9,
// power loss) between creating one and renaming it into place: spectrum,
// daily spectra and summary files "<final name>.<8 letters or digits>.tmp" (TemporaryFile),
// archive copies of the same form, and the summary's spill file
// ".VMET_Data_SN<serial>.<pid>-<number>.tmp". They hold nothing that is not
// written again, and a long summary's spill file takes megabytes.
//
// Only names of these forms are removed, only regular files (a link or
// anything else of such a name stays), and only by a run that holds the
// station lock, so that no running quillon is using them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace file_safety {

// Whether name is one of quillon's temporary file names above.
bool IsQuillonTemporaryName(std::string_view name);

// Removes the regular files of such names directly in folder (not below);
// returns how many. A folder that is missing or cannot be listed, and a file
// that cannot be removed, are passed over: the run's own writes then report
// the cause.
std::size_t RemoveStaleTemporaries(const std::filesystem::path& folder);

}  // namespace file_safety
