// Making the folders an output goes into, with the system's reason when that
// fails: on a read-only file system the run says "Read-only file system",
// not the "No such file or directory" of the file it could then not create.
#pragma once

#include <filesystem>

#include "records/error.h"

namespace file_safety {

// Creates the folder that file goes into and the folders above it that are
// missing. An existing folder (or a link to one) is fine; anything else at a
// name on the way fails with "create <file>: <reason>".
records::MaybeError MakeFoldersFor(const std::filesystem::path& file);

}  // namespace file_safety
