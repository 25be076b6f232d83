#include "generalQLNfunction/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace generalQLNfunction {

namespace {

// Writes all of data, resuming after interrupted and partial writes.
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::filesystem::path TemporaryName(const std::filesystem::path& file) {
    auto temp = file;
    temp += ".tmp";
    return temp;
}

variables::MaybeError ReplaceFile(const std::filesystem::path& file, std::string_view content, Durability durability) {
    const auto temp = TemporaryName(file);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return variables::OsError("create", file, errno);

    auto fail = [&](std::string_view op, int errnum) {
        ::close(fd);
        ::unlink(temp.c_str());
        return variables::OsError(op, file, errnum);
    };
    if (!writeAll(fd, content)) return fail("write", errno);
    if (durability == Durability::Synced && ::fsync(fd) != 0) return fail("write", errno);
    if (::close(fd) != 0) {
        const int errnum = errno;
        ::unlink(temp.c_str());
        return variables::OsError("write", file, errnum);
    }
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        const int errnum = errno;
        ::unlink(temp.c_str());
        return variables::OsError("rename", file, errnum);
    }
    if (durability == Durability::Synced) return SyncFolder(file.parent_path());
    return std::nullopt;
}

variables::MaybeError SyncFolder(const std::filesystem::path& folder) {
    const auto path = folder.empty() ? std::filesystem::path(".") : folder;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return variables::OsError("open", path, errno);
    const int rc = ::fsync(fd);
    const int errnum = errno;
    ::close(fd);
    if (rc != 0) return variables::OsError("sync", path, errnum);
    return std::nullopt;
}

}  // namespace generalQLNfunction
