/*
 * Tries two ways of delivering content to a name. ReplaceFile first offers it to
 * WriteIntoSpecialFile; only the answer None, given before anything is consumed or written, sends
 * it on to TemporaryFile, whose calls run in the order Beside, Write, RenameOver. A TemporaryFile
 * owns both an open descriptor and a name on disk, and the values -1 and empty path mark each as
 * given up, so every failure path can call discard and the destructor can call it again. Failures
 * travel back as records::Error values built from a saved errno.
 */
#include "file_safety/replace_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdint>

namespace file_safety {

namespace {

// Eight characters that nobody can guess in advance.
std::string randomTag() {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
        // No entropy source: still distinct within and across processes.
        static std::atomic<std::uint64_t> counter{0};
        // The process id separates processes and the counter separates calls within one, even when
        // two calls read the same clock value.
        bits = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
               (static_cast<std::uint64_t>(::getpid()) << 32) ^ counter.fetch_add(0x9E3779B97F4A7C15ULL);
    }
    std::string tag;
    for (int i = 0; i < 8; ++i) {
        // The array's size counts its terminating zero, hence 62 symbols. Each round takes the
        // remainder as an index and divides: bits = 130 gives 130 % 62 = 6 ('g'), then 2 ('c'),
        // then six times 0, so "gcaaaaaa". 62^8 is far below 2^64, so a full 64-bit value does not
        // run out early. IsQuillonTemporaryName expects this length and alphabet.
        tag += kAlphabet[bits % (sizeof kAlphabet - 1)];
        bits /= sizeof kAlphabet - 1;
    }
    return tag;
}

// Devices, FIFOs and sockets: outputs that are written into, never replaced.
bool isSpecialFile(mode_t mode) { return S_ISCHR(mode) || S_ISBLK(mode) || S_ISFIFO(mode) || S_ISSOCK(mode); }

// How long a FIFO's reader may take nothing before the write gives up: a
// reader that stopped must not hold the run (and the station lock) forever.
constexpr int kFifoStallMilliseconds = 10'000;

// Writes all of data to the non-blocking fd, waiting while a FIFO is full.
records::MaybeError writeWaiting(int fd, const std::filesystem::path& file, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n >= 0) {
            data.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN) return records::OsError("write", file, errno);
        pollfd ready{fd, POLLOUT, 0};
        // The limit covers one wait, not the whole write: every accepted byte leads to a fresh
        // wait, so a slow but live reader is never cut off. When poll reports an error event
        // instead of room, the next write returns the actual errno.
        const int got = ::poll(&ready, 1, kFifoStallMilliseconds);
        if (got == 0) {
            return records::Error{"write " + file.string() + ": its reader took nothing for " +
                                  std::to_string(kFifoStallMilliseconds / 1000) + " s"};
        }
        if (got < 0 && errno != EINTR) return records::OsError("write", file, errno);
    }
    return std::nullopt;
}

}  // namespace

// None is returned before source is first called, so the caller can still use the same source for
// an ordinary file.
std::variant<SpecialFile, records::Error> WriteIntoSpecialFile(const std::filesystem::path& file,
                                                                 const ContentSource& source) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || !isSpecialFile(info.st_mode)) return SpecialFile::None;
    // O_NONBLOCK: a FIFO that nobody reads fails at once (ENXIO) instead of
    // holding the run in open().
    const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENXIO && S_ISFIFO(info.st_mode)) {
            return records::Error{"open " + file.string() + ": a FIFO that no process reads; nothing was written"};
        }
        return records::OsError("open", file, errno);
    }
    // The name may have changed hands between the look and the open.
    if (::fstat(fd, &info) != 0 || !isSpecialFile(info.st_mode)) {
        ::close(fd);
        // The open used neither O_CREAT nor O_TRUNC, so an ordinary file that took the name in
        // between is left unchanged.
        return SpecialFile::None;
    }
    records::MaybeError failure;
    for (;;) {
        auto chunk = source();
        if (auto* error = std::get_if<records::Error>(&chunk)) {
            failure = *error;
            break;
        }
        const std::string_view data = std::get<std::string_view>(chunk);
        // An empty piece means the end, so a source must not return one in the middle of its
        // content.
        if (data.empty()) break;
        if ((failure = writeWaiting(fd, file, data))) break;
    }
    // A close error counts only when nothing failed earlier, so the first cause is the one
    // reported.
    if (::close(fd) != 0 && !failure && errno != EINTR) failure = records::OsError("write", file, errno);
    if (failure) return *failure;
    return SpecialFile::Written;
}

TemporaryFile::TemporaryFile(int fd, std::filesystem::path path, std::filesystem::path target)
    : fd_(fd), path_(std::move(path)), target_(std::move(target)) {}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), target_(std::move(other.target_)) {
    other.fd_ = -1;
    // A moved-from path has no guaranteed value; without the clear, the source's destructor could
    // unlink the file the new object now owns.
    other.path_.clear();
}

TemporaryFile::~TemporaryFile() { discard(); }

// Safe to call repeatedly: Write and RenameOver call it on failure, and the destructor follows.
void TemporaryFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
}

std::variant<TemporaryFile, records::Error> TemporaryFile::Beside(const std::filesystem::path& target,
                                                                   mode_t mode) {
    // O_EXCL fails on any existing name, a dangling link included; O_NOFOLLOW
    // says the same for readers of this line. A taken name is tried again
    // under another tag.
    constexpr int kAttempts = 100;
    // Starting at EEXIST lets the loop begin; any other error ends it at once, and 100 taken names
    // in a row report EEXIST.
    int errnum = EEXIST;
    for (int attempt = 0; attempt < kAttempts && errnum == EEXIST; ++attempt) {
        auto path = target;
        path += "." + randomTag() + ".tmp";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) return TemporaryFile(fd, std::move(path), target);
        errnum = errno;
    }
    return records::OsError("create", target, errnum);
}

records::MaybeError TemporaryFile::Write(std::string_view data) {
    if (WriteAll(fd_, data)) return std::nullopt;
    // Saved first because the close and unlink in discard may overwrite errno.
    const int errnum = errno;
    discard();
    return records::OsError("write", target_, errnum);
}

records::MaybeError TemporaryFile::RenameOver(Durability durability) {
    // Flushed before the rename, so that after a crash the final name cannot point at data that
    // never reached the disk.
    if (durability == Durability::Synced && ::fsync(fd_) != 0) {
        const int errnum = errno;
        discard();
        return records::OsError("write", target_, errnum);
    }
    const int fd = fd_;
    // Given up before the close, so that a discard after a failed close does not close the same
    // number a second time.
    fd_ = -1;
    if (::close(fd) != 0) {
        const int errnum = errno;
        discard();
        return records::OsError("write", target_, errnum);
    }
    if (std::rename(path_.c_str(), target_.c_str()) != 0) {
        const int errnum = errno;
        discard();
        return records::OsError("rename", target_, errnum);
    }
    // The temporary name is gone now; clearing it keeps the destructor from unlinking it.
    path_.clear();
    if (durability == Durability::Synced) return SyncFolder(target_.parent_path());
    return std::nullopt;
}

records::MaybeError ReplaceFile(const std::filesystem::path& file, std::string_view content, Durability durability) {
    // The source hands out the whole content once and then the empty end piece. Empty content ends
    // the loop on the first call, and a special file still counts as Written.
    bool given = false;
    auto direct = WriteIntoSpecialFile(file, [&]() -> std::variant<std::string_view, records::Error> {
        if (given) return std::string_view();
        given = true;
        return content;
    });
    if (auto* error = std::get_if<records::Error>(&direct)) return *error;
    if (std::get<SpecialFile>(direct) == SpecialFile::Written) return std::nullopt;

    auto temp = TemporaryFile::Beside(file);
    if (auto* error = std::get_if<records::Error>(&temp)) return *error;
    auto& out = std::get<TemporaryFile>(temp);
    if (auto error = out.Write(content)) return error;
    return out.RenameOver(durability);
}

// Unlike writeWaiting, this treats EAGAIN as a failure, so it suits blocking descriptors.
bool WriteAll(int fd, std::string_view data) {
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

records::MaybeError SyncFolder(const std::filesystem::path& folder) {
    // The parent path of a bare name such as "out.csv" is empty, which means the current folder.
    const auto path = folder.empty() ? std::filesystem::path(".") : folder;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return records::OsError("open", path, errno);
    const int rc = ::fsync(fd);
    const int errnum = errno;
    ::close(fd);
    if (rc != 0) return records::OsError("sync", path, errnum);
    return std::nullopt;
}

}  // namespace file_safety
