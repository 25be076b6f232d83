// One batch run per station folder.
//
// A run holds an exclusive flock(2) on "<folder>/.quillon.lock" while it
// processes the folder (a cron run overlapping a manual one would otherwise
// process and archive the same files twice). The lock file is created when
// missing and never deleted: deleting it while held would let a third run
// lock a new file of the same name. The kernel releases the lock when the
// process ends, however it ends.
//
// Someone else may still remove or replace the lock file. So after taking
// the lock, the run checks that the file it locked is the one at the name
// (once more from the start when not: a run that ended may just have let go
// of a file that was replaced meanwhile), and it also holds a lock on the
// folder itself, which no removal of a file can take away: a second run
// finds that lock taken even when it locked a new lock file. Where the file
// system cannot lock a folder (some network file systems), the lock file
// alone is the guard.
#pragma once

#include <filesystem>
#include <variant>

#include "records/error.h"

namespace file_safety {

inline constexpr const char* kStationLockName = ".quillon.lock";

// Holds the lock until destroyed.
class StationLock {
public:
    StationLock(StationLock&& other) noexcept : fd_(other.fd_), folderFd_(other.folderFd_) {
        other.fd_ = -1;
        other.folderFd_ = -1;
    }
    StationLock& operator=(StationLock&&) = delete;
    StationLock(const StationLock&) = delete;
    ~StationLock();

private:
    friend std::variant<StationLock, records::Error> LockStationFolder(const std::filesystem::path& folder);
    StationLock(int fd, int folderFd) : fd_(fd), folderFd_(folderFd) {}
    int fd_;
    int folderFd_;  // -1 where the folder cannot be locked
};

// Takes the folder's lock without waiting. Fails when another run holds it
// ("Another quillon run is active in ...") or the lock file cannot be opened
// (with the system's reason: "Read-only file system" where the folder is on
// one and holds no lock file yet).
std::variant<StationLock, records::Error> LockStationFolder(const std::filesystem::path& folder);

}  // namespace file_safety
