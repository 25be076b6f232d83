/*
 * Accepts an existing folder first, then creates what is missing, and names the output file, not
 * the folder, in the error.
 */
#include "file_safety/make_folders.h"

#include <system_error>

namespace file_safety {

records::MaybeError MakeFoldersFor(const std::filesystem::path& file) {
    const auto folder = file.parent_path();
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return std::nullopt;
    std::filesystem::create_directories(folder, ec);
    if (!ec) return std::nullopt;
    return records::OsError("create", file, ec.value());
}

}  // namespace file_safety
