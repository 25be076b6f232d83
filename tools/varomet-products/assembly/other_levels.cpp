/*
 * Deletes a day's files at superseded levels by building each level's possible names and unlinking
 * those that exist, relative to one open folder descriptor.
 */
#include "assembly/other_levels.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace assembly {

std::vector<std::string> LevelProductNames(const std::string& dayStem, levels::DataLevel level) {
    const std::string stem = dayStem + "_L" + levels::LevelNumber(level);
    return {stem + ".nc", stem + ".csv", "." + stem + ".inputs"};
}

std::variant<std::vector<std::string>, records::Error> RemoveDayLevels(const std::filesystem::path& outputFolder,
                                                                       const std::string& dayStem,
                                                                       std::optional<levels::DataLevel> keep) {
    // Checks and removals share this descriptor, so both act on the same folder even if its path
    // is renamed meanwhile.
    const int folder = ::open(outputFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return records::OsError("open", outputFolder, errno);
    std::vector<std::string> removed;
    std::optional<records::Error> failure;
    for (const auto level : {levels::DataLevel::L10, levels::DataLevel::L15, levels::DataLevel::L20}) {
        if (keep && *keep == level) continue;
        for (const auto& name : LevelProductNames(dayStem, level)) {
            struct stat info {};
            if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
            if (::unlinkat(folder, name.c_str(), 0) == 0) {
                removed.push_back(name);
            } else if (errno != ENOENT && !failure) {
                // The loop goes on after a failure and keeps only the first; ENOENT means the file
                // vanished after the stat, which is the wanted result.
                failure = records::OsError("remove", outputFolder / name, errno);
            }
        }
    }
    ::close(folder);
    // The names already removed are not reported here, though their files are gone.
    if (failure) return *failure;
    return removed;
}

}  // namespace assembly
