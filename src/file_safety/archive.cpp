#include "file_safety/archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "file_safety/executable_folder.h"
#include "file_safety/make_folders.h"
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

// A read lease on the file being archived (see archive.h). The lease's break
// signal is SIGURG, which a process ignores by default, instead of SIGIO,
// which would end it: the run asks F_GETLEASE instead of handling a signal.
class ReadLease {
public:
    enum class State { Held, WriterPresent, Unavailable };

    explicit ReadLease(int fd) : fd_(fd) {
        if (::fcntl(fd, F_SETSIG, SIGURG) != 0 || ::fcntl(fd, F_SETLEASE, F_RDLCK) != 0) {
            state_ = errno == EAGAIN ? State::WriterPresent : State::Unavailable;
        }
    }
    ~ReadLease() {
        if (state_ == State::Held) ::fcntl(fd_, F_SETLEASE, F_UNLCK);
    }
    ReadLease(const ReadLease&) = delete;
    ReadLease& operator=(const ReadLease&) = delete;

    State state() const { return state_; }
    // A process opened the file for writing or truncated it while the lease was held.
    bool broken() const { return state_ == State::Held && ::fcntl(fd_, F_GETLEASE) != F_RDLCK; }

private:
    int fd_;
    State state_ = State::Held;
};

// Whether the file open as fd still has the identity `read`, and the name
// still names it; otherwise what differs.
std::optional<std::string> changedSinceRead(int fd, const std::filesystem::path& source, const FileIdentity& read) {
    // The name first: a file replaced under it has lost a link, which also
    // changes the status time of the file read.
    if (auto changed = ChangedSince(source, read)) return changed;
    const auto now = IdentityOf(fd);
    if (!now) return std::string("it can no longer be examined");
    return DescribeChange(read, *now);
}

// After the rename: whether target is the file open as fd, with the size and
// modification time it had when it was read.
std::optional<std::string> movedFileDiffers(int fd, const std::filesystem::path& target, const FileIdentity& read,
                                            const ReadLease& lease) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0) return std::string("it can no longer be examined");
    const auto now = IdentityOf(fd);
    if (!now || now->device != info.st_dev || now->inode != info.st_ino) {
        return std::string("another file took its name");
    }
    if (!SameContent(read, *now)) return DescribeChange(read, *now).value_or("it was modified");
    if (lease.broken()) return std::string("another process opened it for writing");
    return std::nullopt;
}

// Puts a file that went into the archive unread back into the station folder:
// under its own name, or where a new file took it meanwhile, under
// "unread-<n>-<name>", which the raw data pattern still matches.
records::MaybeError moveBack(const std::filesystem::path& target, const std::filesystem::path& base,
                               const std::string& filename) {
    if (renameNoReplace(target, base / filename) == 0) return std::nullopt;
    for (int n = 1; errno == EEXIST; ++n) {
        if (renameNoReplace(target, base / ("unread-" + std::to_string(n) + "-" + filename)) == 0) return std::nullopt;
    }
    return records::OsError("move back " + target.string() + " to", base / filename, errno);
}

// The move across file systems (or of a link): copy to a temporary file
// beside the target and flush it; only then make room at the target, rename
// the copy into place and delete the original name, if the file is still the
// one read.
ArchiveOutcome copyAcross(int source, const std::filesystem::path& sourcePath, const std::filesystem::path& target,
                          const FileIdentity& read, const ReadLease& lease) {
    const auto failed = [](records::Error error) { return ArchiveOutcome{std::nullopt, std::move(error)}; };
    struct stat info {};
    const mode_t mode = ::fstat(source, &info) == 0 ? (info.st_mode & 0777) : 0666;
    auto created = TemporaryFile::Beside(target, mode);
    if (auto* error = std::get_if<records::Error>(&created)) return failed(*error);
    auto& copy = std::get<TemporaryFile>(created);
    // The umask may have taken bits the original has.
    ::fchmod(copy.fd(), mode);

    std::array<char, kBufferSize> buffer;
    for (off_t offset = 0;;) {
        const ssize_t got = readAt(source, buffer.data(), buffer.size(), offset);
        if (got < 0) return failed(records::OsError("read", sourcePath, errno));
        if (got == 0) break;
        if (auto error = copy.Write(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
            return failed(*error);
        }
        offset += got;
    }
    const auto changed = [&]() -> std::optional<std::string> {
        if (auto differs = changedSinceRead(source, sourcePath, read)) return differs;
        if (lease.broken()) return std::string("another process opened it for writing");
        return std::nullopt;
    };
    if (auto differs = changed()) return ArchiveOutcome{"changed while it was processed (" + *differs + ")", {}};
    if (auto error = keepEarlierCopy(source, sourcePath, target)) return failed(*error);
    if (auto error = copy.RenameOver(Durability::Synced)) return failed(*error);
    if (auto differs = changed()) {
        // The copy holds the bytes read, not the rows that came since.
        ::unlink(target.c_str());
        return ArchiveOutcome{"changed while it was processed (" + *differs + ")", {}};
    }
    if (::unlink(sourcePath.c_str()) != 0) return failed(records::OsError("remove", sourcePath, errno));
    return {};
}

}  // namespace

std::string NumberedArchiveName(const std::string& filename, int n) {
    const std::filesystem::path name(filename);
    return name.stem().string() + "." + std::to_string(n) + name.extension().string();
}

ArchiveOutcome ArchiveReadFileIn(const std::filesystem::path& base, const std::string& filename, int readFd,
                                 const FileIdentity& read) {
    const auto folder = base / "archive";
    const auto source = base / filename;
    const auto target = folder / filename;
    const auto failed = [](records::Error error) { return ArchiveOutcome{std::nullopt, std::move(error)}; };
    const auto stays = [](std::string why) { return ArchiveOutcome{std::move(why), std::nullopt}; };

    if (auto error = MakeFoldersFor(target)) return failed(*error);
    const ReadLease lease(readFd);
    if (lease.state() == ReadLease::State::WriterPresent) return stays("is open for writing in another process");
    if (auto changed = changedSinceRead(readFd, source, read)) {
        return stays("changed while it was processed (" + *changed + ")");
    }

    // A raw file that is a link to the data elsewhere: the archive gets the
    // bytes, not a link that could dangle later.
    struct stat entry {};
    if (::lstat(source.c_str(), &entry) != 0) return failed(records::OsError("examine", source, errno));
    bool copy = S_ISLNK(entry.st_mode);
    if (!copy && renameNoReplace(source, target) != 0) {
        if (errno == EXDEV) {
            copy = true;
        } else if (errno != EEXIST) {
            return failed(records::OsError("rename", source, errno));
        } else {
            if (auto error = keepEarlierCopy(readFd, source, target)) return failed(*error);
            if (std::rename(source.c_str(), target.c_str()) != 0) return failed(records::OsError("rename", source, errno));
        }
    }
    if (copy) {
        auto copied = copyAcross(readFd, source, target, read, lease);
        if (copied.staysBecause || copied.error) return copied;
    } else if (auto differs = movedFileDiffers(readFd, target, read, lease)) {
        if (auto error = moveBack(target, base, filename)) return failed(*error);
        return stays("changed while it was processed (" + *differs + ")");
    }
    if (auto error = SyncFolder(folder)) return failed(*error);
    // Best effort: the removal becomes durable with the folder's next flush anyway.
    SyncFolder(base);
    return {};
}

records::MaybeError ArchiveFileIn(const std::filesystem::path& base, const std::string& filename) {
    const auto source = base / filename;
    Fd in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!in.ok()) return records::OsError("open", source, errno);
    const auto identity = IdentityOf(in.get());
    if (!identity) return records::OsError("examine", source, errno);
    auto outcome = ArchiveReadFileIn(base, filename, in.get(), *identity);
    if (outcome.staysBecause) return records::Error{"archive " + source.string() + ": it " + *outcome.staysBecause};
    return outcome.error;
}

ArchiveOutcome putFiletoArchinve(const std::string& filename, int readFd, const FileIdentity& read) {
    return ArchiveReadFileIn(file_safety::ExecutableFolder(), filename, readFd, read);
}

}  // namespace file_safety
