#include "file_safety/station_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace file_safety {

namespace {

records::Error anotherRun(const std::filesystem::path& folder, const std::string& held) {
    return records::Error{"Another quillon run is active in " + folder.string() + " (it holds " + held +
                          "); this run ends without processing any file."};
}

// Opens the lock file, creating it when missing.
int openLockFile(const std::filesystem::path& path, int& errnum) {
    // O_NOFOLLOW: a link planted at the name is refused, not followed.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    errnum = errno;
    if (fd < 0 && (errnum == EACCES || errnum == EROFS)) {
        // A folder the run may not write to can still hold a lock file;
        // when it holds none, the reason is the first failure, not ENOENT.
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno != ENOENT) errnum = errno;
    }
    return fd;
}

// Takes an exclusive lock without waiting: 0, or the errno of the failure.
int lockNow(int fd) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

// Whether the open file fd is the file at path (not a replacement, not gone).
bool isAtPath(int fd, const std::filesystem::path& path) {
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

}  // namespace

StationLock::~StationLock() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock
    if (folderFd_ >= 0) ::close(folderFd_);
}

std::variant<StationLock, records::Error> LockStationFolder(const std::filesystem::path& folder) {
    const auto path = folder / kStationLockName;
    // Twice at most: the file locked may have been replaced before the lock
    // was taken; a second replacement in that moment is no accident.
    constexpr int kAttempts = 2;
    int fd = -1;
    for (int attempt = 0; attempt < kAttempts && fd < 0; ++attempt) {
        int errnum = 0;
        fd = openLockFile(path, errnum);
        if (fd < 0) return records::OsError("open", path, errnum);
        if (const int failed = lockNow(fd); failed != 0) {
            ::close(fd);
            if (failed == EWOULDBLOCK) return anotherRun(folder, path.string());
            return records::OsError("lock", path, failed);
        }
        if (!isAtPath(fd, path)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        return records::Error{"lock " + path.string() +
                              ": the lock file was removed or replaced while it was taken, twice; this run ends "
                              "without processing any file."};
    }

    const int folderFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        const int failed = lockNow(folderFd);
        if (failed == EWOULDBLOCK) {
            ::close(folderFd);
            ::close(fd);
            return anotherRun(folder, "the lock on the folder");
        }
        if (failed != 0) {
            // No folder locks on this file system: the lock file alone guards.
            ::close(folderFd);
            return StationLock(fd, -1);
        }
    }
    return StationLock(fd, folderFd);
}

}  // namespace file_safety
