#include "file_safety/station_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace file_safety {

StationLock::~StationLock() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock
}

std::variant<StationLock, records::Error> LockStationFolder(const std::filesystem::path& folder) {
    const auto path = folder / kStationLockName;
    // O_NOFOLLOW: a link planted at the name is refused, not followed.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        // A folder the run may not write to can still hold a lock file.
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) return records::OsError("open", path, errno);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int errnum = errno;
        ::close(fd);
        if (errnum == EWOULDBLOCK) {
            return records::Error{"Another quillon run is active in " + folder.string() + " (it holds " +
                                    path.string() + "); this run ends without processing any file."};
        }
        return records::OsError("lock", path, errnum);
    }
    return StationLock(fd);
}

}  // namespace file_safety
