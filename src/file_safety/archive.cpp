#include "file_safety/archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "file_safety/executable_folder.h"
#include "file_safety/replace_file.h"

namespace file_safety {

namespace {

// An open file descriptor, closed when the holder goes.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_;
};

constexpr std::size_t kBufferSize = 1 << 16;

// Reads up to size bytes at offset; fewer only at the end of the file.
ssize_t readAt(int fd, char* buffer, std::size_t size, off_t offset) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, buffer + got, size - got, offset + static_cast<off_t>(got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// Whether two open files hold the same bytes.
std::variant<bool, records::Error> sameBytes(int a, const std::filesystem::path& pathA, int b,
                                               const std::filesystem::path& pathB) {
    struct stat infoA {}, infoB {};
    if (::fstat(a, &infoA) != 0) return records::OsError("examine", pathA, errno);
    if (::fstat(b, &infoB) != 0) return records::OsError("examine", pathB, errno);
    if (infoA.st_size != infoB.st_size) return false;
    std::array<char, kBufferSize> bufferA, bufferB;
    for (off_t offset = 0;;) {
        const ssize_t gotA = readAt(a, bufferA.data(), bufferA.size(), offset);
        if (gotA < 0) return records::OsError("read", pathA, errno);
        const ssize_t gotB = readAt(b, bufferB.data(), bufferB.size(), offset);
        if (gotB < 0) return records::OsError("read", pathB, errno);
        if (gotA != gotB || !std::equal(bufferA.begin(), bufferA.begin() + gotA, bufferB.begin())) return false;
        if (gotA == 0) return true;
        offset += gotA;
    }
}

// Renames from to to unless to exists (EEXIST then).
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without RENAME_NOREPLACE: a new hard link fails on an
    // existing name just the same.
    if (::link(from.c_str(), to.c_str()) != 0) return -1;
    return ::unlink(from.c_str());
}

// Makes room at target for the raw file open as source: an archived file of
// the same bytes may be replaced; one that differs goes to the next free
// numbered name first.
records::MaybeError keepEarlierCopy(int source, const std::filesystem::path& sourcePath,
                                      const std::filesystem::path& target) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0) {
        if (errno == ENOENT) return std::nullopt;
        return records::OsError("examine", target, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return records::Error{"archive " + sourcePath.string() + ": " + target.string() +
                                " exists and is not a regular file; the raw file stays in place"};
    }
    Fd earlier(::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!earlier.ok()) return records::OsError("open", target, errno);
    const auto same = sameBytes(source, sourcePath, earlier.get(), target);
    if (auto* error = std::get_if<records::Error>(&same)) return *error;
    if (std::get<bool>(same)) return std::nullopt;

    const std::string name = target.filename().string();
    for (int n = 1;; ++n) {
        const auto numbered = target.parent_path() / NumberedArchiveName(name, n);
        if (renameNoReplace(target, numbered) == 0) return std::nullopt;
        if (errno != EEXIST) return records::OsError("rename", target, errno);
    }
}

// The move across file systems (or of a link): copy to a temporary file
// beside the target and flush it; only then make room at the target, rename
// the copy into place and delete the original name.
records::MaybeError copyAcross(int source, const std::filesystem::path& sourcePath,
                                 const std::filesystem::path& target) {
    struct stat info {};
    const mode_t mode = ::fstat(source, &info) == 0 ? (info.st_mode & 0777) : 0666;
    auto created = TemporaryFile::Beside(target, mode);
    if (auto* error = std::get_if<records::Error>(&created)) return *error;
    auto& copy = std::get<TemporaryFile>(created);
    // The umask may have taken bits the original has.
    ::fchmod(copy.fd(), mode);

    std::array<char, kBufferSize> buffer;
    for (off_t offset = 0;;) {
        const ssize_t got = readAt(source, buffer.data(), buffer.size(), offset);
        if (got < 0) return records::OsError("read", sourcePath, errno);
        if (got == 0) break;
        if (auto error = copy.Write(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) return error;
        offset += got;
    }
    if (auto error = keepEarlierCopy(source, sourcePath, target)) return error;
    if (auto error = copy.RenameOver(Durability::Synced)) return error;
    if (::unlink(sourcePath.c_str()) != 0) return records::OsError("remove", sourcePath, errno);
    return std::nullopt;
}

}  // namespace

std::string NumberedArchiveName(const std::string& filename, int n) {
    const std::filesystem::path name(filename);
    return name.stem().string() + "." + std::to_string(n) + name.extension().string();
}

records::MaybeError ArchiveFileIn(const std::filesystem::path& base, const std::string& filename) {
    const auto folder = base / "archive";
    const auto source = base / filename;
    const auto target = folder / filename;

    // A folder that cannot be made shows as the failure to move into it.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);

    Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.ok()) return records::OsError("open", source, errno);

    // A raw file that is a link to the data elsewhere: the archive gets the
    // bytes, not a link that could dangle later.
    struct stat entry {};
    if (::lstat(source.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
        if (auto error = copyAcross(in.get(), source, target)) return error;
    } else if (renameNoReplace(source, target) != 0) {
        if (errno == EXDEV) {
            if (auto error = copyAcross(in.get(), source, target)) return error;
        } else if (errno != EEXIST) {
            return records::OsError("rename", source, errno);
        } else {
            if (auto error = keepEarlierCopy(in.get(), source, target)) return error;
            if (std::rename(source.c_str(), target.c_str()) != 0) return records::OsError("rename", source, errno);
        }
    }
    if (auto error = SyncFolder(folder)) return error;
    // Best effort: the removal becomes durable with the folder's next flush anyway.
    SyncFolder(base);
    return std::nullopt;
}

records::MaybeError putFiletoArchinve(const std::string& filename) {
    return ArchiveFileIn(file_safety::ExecutableFolder(), filename);
}

}  // namespace file_safety
