#include "file_safety/stale_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace file_safety {

namespace {

constexpr std::string_view kTmp = ".tmp";
// TemporaryFile's tag: eight characters of this alphabet.
constexpr std::size_t kTagLength = 8;

bool isAlphanumeric(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool isDigits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }); }

// "<final>.<tag>.tmp" where the final name is one quillon writes: a spectrum,
// a summary or an archived raw file, all "..._VMET_..._SN<serial>.csv", or a
// daily spectra file, "..._VMET_Spectra_SN<serial>.nc".
bool isReplacementTemporary(std::string_view name) {
    if (name.size() < kTmp.size() + kTagLength + 1 || !name.ends_with(kTmp)) return false;
    std::string_view rest = name.substr(0, name.size() - kTmp.size());
    const std::string_view tag = rest.substr(rest.size() - kTagLength);
    if (!std::all_of(tag.begin(), tag.end(), isAlphanumeric)) return false;
    rest.remove_suffix(kTagLength);
    if (!rest.ends_with('.')) return false;
    rest.remove_suffix(1);
    return (rest.ends_with(".csv") || rest.ends_with(".nc")) && rest.find("_VMET_") != std::string_view::npos &&
           rest.find("_SN") != std::string_view::npos;
}

// ".VMET_Data_SN<serial>.<pid>-<number>.tmp", the summary's spill file.
bool isSpillTemporary(std::string_view name) {
    constexpr std::string_view kPrefix = ".VMET_Data_SN";
    if (!name.starts_with(kPrefix) || !name.ends_with(kTmp)) return false;
    name.remove_prefix(kPrefix.size());
    name.remove_suffix(kTmp.size());
    const auto dot = name.find('.');
    const auto dash = name.find('-');
    if (dot == std::string_view::npos || dash == std::string_view::npos || dash < dot) return false;
    return isDigits(name.substr(0, dot)) && isDigits(name.substr(dot + 1, dash - dot - 1)) &&
           isDigits(name.substr(dash + 1));
}

}  // namespace

bool IsQuillonTemporaryName(std::string_view name) { return isReplacementTemporary(name) || isSpillTemporary(name); }

std::size_t RemoveStaleTemporaries(const std::filesystem::path& folder) {
    // The folder itself must not be a link: its files are removed relative to
    // the descriptor, never through a path that could be redirected.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return 0;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return 0;
    }
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!IsQuillonTemporaryName(name)) continue;
        struct stat info {};
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
        if (::unlinkat(fd, entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace file_safety
