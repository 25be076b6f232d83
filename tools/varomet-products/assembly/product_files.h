// The files a day's products are written through: each product into a new
// temporary file of an unpredictable name beside it, created with
// O_EXCL | O_NOFOLLOW (file_safety::TemporaryFile), and renamed over its name
// when complete, so a failed run leaves no half-written product and nothing
// planted at a temporary name is opened or published.
#pragma once

#include <cstddef>
#include <filesystem>
#include <variant>

#include "file_safety/replace_file.h"
#include "records/error.h"

namespace assembly {

// A new temporary file beside target (mode 0644).
std::variant<file_safety::TemporaryFile, records::Error> TemporaryBeside(const std::filesystem::path& target);

// Publishes a finished temporary file under its name. The name must still
// hold the file this program made: one removed or replaced there in the
// meantime (by someone who may write into the folder) is not renamed into
// place.
records::MaybeError Publish(file_safety::TemporaryFile& temp, const std::filesystem::path& target);

// Removes the temporary files that runs killed before they ended left in
// outputFolder (only regular files of this program's naming patterns); the
// caller holds the folder's lock. Returns how many were removed.
std::size_t RemoveStaleTemporaryFiles(const std::filesystem::path& outputFolder);

}  // namespace assembly
