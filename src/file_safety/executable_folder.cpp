/*
 * Resolves the /proc/self/exe link on the first call and keeps the answer in a function static,
 * whose initialization C++ makes thread-safe.
 */
#include "file_safety/executable_folder.h"

#include <system_error>

namespace file_safety {

const std::filesystem::path& ExecutableFolder() {
    static const std::filesystem::path folder = [] {
        std::error_code ec;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec) return std::filesystem::current_path(ec);
        return exe.parent_path();
    }();
    return folder;
}

}  // namespace file_safety
