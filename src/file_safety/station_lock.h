// One batch run per station folder.
//
// A run holds an exclusive flock(2) on "<folder>/.quillon.lock" while it
// processes the folder (a cron run overlapping a manual one would otherwise
// process and archive the same files twice). The lock file is created when
// missing and never deleted: deleting it while held would let a third run
// lock a new file of the same name. The kernel releases the lock when the
// process ends, however it ends.
#pragma once

#include <filesystem>
#include <variant>

#include "records/error.h"

namespace file_safety {

inline constexpr const char* kStationLockName = ".quillon.lock";

// Holds the lock until destroyed.
class StationLock {
public:
    StationLock(StationLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    StationLock& operator=(StationLock&&) = delete;
    StationLock(const StationLock&) = delete;
    ~StationLock();

private:
    friend std::variant<StationLock, records::Error> LockStationFolder(const std::filesystem::path& folder);
    explicit StationLock(int fd) : fd_(fd) {}
    int fd_;
};

// Takes the folder's lock without waiting. Fails when another run holds it
// ("Another quillon run is active in ...") or the lock file cannot be opened.
std::variant<StationLock, records::Error> LockStationFolder(const std::filesystem::path& folder);

}  // namespace file_safety
