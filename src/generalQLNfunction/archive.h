// Moving a processed raw data file into <executable folder>/archive/, so that
// the next run does not process it again.
//
// No step can lose the raw file: it is copied to a temporary name in the
// archive, the copy is flushed to disk and renamed over the archived name, the
// archive folder is flushed, and only then is the original deleted. A crash or
// a full disk at any moment leaves at least one complete copy.
#pragma once

#include <filesystem>
#include <string>

#include "variables/error.h"

namespace generalQLNfunction {

// Moves base/filename to base/archive/filename, replacing an archived file of
// that name. If only the deletion fails the file is in both places and the
// failure is returned.
variables::MaybeError ArchiveFileIn(const std::filesystem::path& base, const std::string& filename);

// The same in the executable's folder.
variables::MaybeError putFiletoArchinve(const std::string& filename);

}  // namespace generalQLNfunction
