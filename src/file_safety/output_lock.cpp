#include "file_safety/output_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace file_safety {

OutputLock::~OutputLock() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock
}

std::string OutputLockName(std::string_view program) { return "." + std::string(program) + ".lock"; }

std::variant<OutputLock, records::Error> LockOutputFolder(const std::filesystem::path& folder,
                                                            std::string_view program) {
    const auto path = folder / OutputLockName(program);
    // The first attempt and one more after the file at the name changed hands.
    constexpr int kAttempts = 2;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // O_NOFOLLOW: a link planted at the name is refused, not followed.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
        if (fd < 0) return records::OsError("open", path, errno);
        struct stat opened {};
        if (::fstat(fd, &opened) != 0) {
            const int errnum = errno;
            ::close(fd);
            return records::OsError("open", path, errnum);
        }
        if (!S_ISREG(opened.st_mode)) {  // a FIFO or device planted at the name
            ::close(fd);
            return records::Error{"open " + path.string() + ": not a regular file; remove it"};
        }
        int rc;
        while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (rc != 0) {
            const int errnum = errno;
            ::close(fd);
            if (errnum == EWOULDBLOCK) {
                return records::Error{"Another " + std::string(program) + " run is writing into " + folder.string() +
                                        " (it holds " + path.string() + "); this run ends."};
            }
            return records::OsError("lock", path, errnum);
        }
        struct stat named {};
        if (::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            return OutputLock(fd);
        ::close(fd);  // removed or replaced while it was being locked
    }
    return records::Error{"lock " + path.string() + ": the lock file keeps being replaced; this run ends."};
}

}  // namespace file_safety
