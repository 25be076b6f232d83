/*
 * Creates, recognises and deletes scratch folders. RemoveLeftoverScratch picks the candidates by
 * name, type and owner and hands each to RemoveScratchFolder, which opens the folder, has
 * emptyFolder clear it depth first and then removes it. Deletion inside works relative to open
 * folder descriptors, so the path texts there serve only the messages.
 */
#include "scratch_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "calibration_history/printable_name.h"

namespace reprocess {

namespace {

namespace fs = std::filesystem;

records::Error osError(const char* what, const fs::path& path, int errnum) {
    return records::Error{fmt::format("cannot {} {}: {}", what, calibration_history::PrintableName(path.string()),
                                      std::strerror(errnum))};
}

// Empties the folder open at fd (closed here) and its sub-folders; a link
// is removed as the link. path names it for the messages.
records::MaybeError emptyFolder(int fd, const fs::path& path) {
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        // Saved first, because close may change errno. Once fdopendir succeeds, closedir closes fd
        // instead.
        const int errnum = errno;
        ::close(fd);
        return osError("list", path, errnum);
    }
    // The names are gathered before anything is removed, as readdir need not give a consistent
    // listing of a folder that changes meanwhile.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    records::MaybeError failure;
    for (const auto& name : names) {
        struct stat info {};
        if (::fstatat(::dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            // O_NOFOLLOW makes this fail if the entry has become a link since fstatat looked at
            // it.
            const int sub = ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) {
                failure = osError("open", path / name, errno);
                continue;
            }
            // A failure does not stop the loop: the other entries are still removed, and the last
            // failure is the one returned.
            if (auto e = emptyFolder(sub, path / name)) failure = e;
        }
        if (::unlinkat(::dirfd(dir), name.c_str(), S_ISDIR(info.st_mode) ? AT_REMOVEDIR : 0) != 0 && errno != ENOENT)
            failure = osError("remove", path / name, errno);
    }
    ::closedir(dir);
    return failure;
}

}  // namespace

bool IsScratchName(std::string_view name) {
    // The six characters after the prefix may be anything, since mkdtemp chooses them.
    return name == kOldScratchName ||
           (name.size() == kScratchPrefix.size() + 6 && name.substr(0, kScratchPrefix.size()) == kScratchPrefix);
}

records::MaybeError RemoveScratchFolder(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A folder that is already gone counts as removed.
    if (fd < 0) return errno == ENOENT ? std::nullopt : records::MaybeError(osError("open", path, errno));
    if (auto e = emptyFolder(fd, path)) return e;
    if (::rmdir(path.c_str()) != 0 && errno != ENOENT) return osError("remove", path, errno);
    return std::nullopt;
}

records::MaybeError RemoveLeftoverScratch(const fs::path& output) {
    std::error_code ec;
    std::vector<fs::path> leftovers;
    for (fs::directory_iterator it(output, ec), end; !ec && it != end; it.increment(ec))
        if (IsScratchName(it->path().filename().string())) leftovers.push_back(it->path());
    if (ec) return osError("list", output, ec.value());
    for (const auto& path : leftovers) {
        struct stat info {};
        // lstat sees a link as a link, so one with a scratch name is skipped, as is another user's
        // folder.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) continue;
        if (auto e = RemoveScratchFolder(path)) return e;
    }
    return std::nullopt;
}

std::variant<fs::path, records::Error> MakeScratchFolder(const fs::path& output) {
    std::string pattern = (output / (std::string(kScratchPrefix) + "XXXXXX")).string();
    // mkdtemp writes the chosen name over the X's in pattern, which then holds the created path.
    if (::mkdtemp(pattern.data()) == nullptr) return osError("create a scratch folder in", output, errno);
    return fs::path(pattern);
}

}  // namespace reprocess
