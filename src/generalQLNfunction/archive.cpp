#include "generalQLNfunction/archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "variables/executable_folder.h"
#include "generalQLNfunction/replace_file.h"

namespace generalQLNfunction {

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
    // Closes now; false (errno set) when the close reports a failure.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Copies everything from in to out.
variables::MaybeError copyAll(int in, int out, const std::filesystem::path& source,
                              const std::filesystem::path& target) {
    std::array<char, 1 << 16> buffer;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got == 0) return std::nullopt;
        if (got < 0) {
            if (errno == EINTR) continue;
            return variables::OsError("read", source, errno);
        }
        std::size_t done = 0;
        while (done < static_cast<std::size_t>(got)) {
            const ssize_t put = ::write(out, buffer.data() + done, static_cast<std::size_t>(got) - done);
            if (put < 0) {
                if (errno == EINTR) continue;
                return variables::OsError("write", target, errno);
            }
            done += static_cast<std::size_t>(put);
        }
    }
}

}  // namespace

variables::MaybeError ArchiveFileIn(const std::filesystem::path& base, const std::string& filename) {
    const auto folder = base / "archive";
    const auto source = base / filename;
    const auto target = folder / filename;
    const auto temp = TemporaryName(target);

    // A folder that cannot be made shows as the failure to create the copy.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);

    Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.ok()) return variables::OsError("open", source, errno);
    struct stat info {};
    const mode_t mode = ::fstat(in.get(), &info) == 0 ? (info.st_mode & 0777) : 0666;

    Fd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
    if (!out.ok()) return variables::OsError("create", target, errno);

    // Until the rename below the original stays the only complete copy, so a
    // failed copy is simply removed.
    auto discard = [&](variables::Error error) {
        ::unlink(temp.c_str());
        return error;
    };
    if (auto error = copyAll(in.get(), out.get(), source, target)) return discard(*error);
    if (::fsync(out.get()) != 0) return discard(variables::OsError("write", target, errno));
    if (!out.close()) return discard(variables::OsError("write", target, errno));
    in.close();
    if (std::rename(temp.c_str(), target.c_str()) != 0) return discard(variables::OsError("rename", target, errno));
    if (auto error = SyncFolder(folder)) return error;

    if (::unlink(source.c_str()) != 0) return variables::OsError("remove", source, errno);
    // Best effort: the removal becomes durable with the folder's next flush anyway.
    SyncFolder(base);
    return std::nullopt;
}

variables::MaybeError putFiletoArchinve(const std::string& filename) {
    return ArchiveFileIn(variables::ExecutableFolder(), filename);
}

}  // namespace generalQLNfunction
