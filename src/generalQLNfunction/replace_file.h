// Writing a result file so that no reader ever sees it half-written.
//
// The content goes to "<name>.tmp" in the same folder and is then renamed over
// the final name, which replaces any file of that name in one step: the final
// name holds either the old complete file or the new complete one.
#pragma once

#include <filesystem>
#include <string_view>

#include "variables/error.h"

namespace generalQLNfunction {

enum class Durability {
    Renamed,  // visible complete after the rename; may be lost with the page cache
    Synced,   // flushed to disk before the rename, and the folder after it
};

// The temporary name a file is written under before it is renamed into place.
std::filesystem::path TemporaryName(const std::filesystem::path& file);

// Creates or replaces file with content. The folder must exist. On failure the
// temporary file is removed and the final name is left as it was.
variables::MaybeError ReplaceFile(const std::filesystem::path& file, std::string_view content,
                                  Durability durability = Durability::Renamed);

// Flushes a folder's entries (a rename or removal in it) to disk.
variables::MaybeError SyncFolder(const std::filesystem::path& folder);

}  // namespace generalQLNfunction
