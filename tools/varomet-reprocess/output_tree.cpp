#include "output_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "calibration_history/printable_name.h"

namespace reprocess {

namespace {

namespace fs = std::filesystem;
using calibration_history::PrintableName;

records::Error refusedLink(const fs::path& path) {
    return records::Error{fmt::format("{} is a symbolic link: refused, nothing is written through a link inside the "
                                      "output folder",
                                      PrintableName(path.string()))};
}

records::Error osError(const char* what, const fs::path& path, int errnum) {
    return records::Error{fmt::format("cannot {} {}: {}", what, PrintableName(path.string()), std::strerror(errnum))};
}

// The entry name of folder fd is a link (lstat at fd).
bool isLink(int fd, const std::string& name) {
    struct stat info {};
    return ::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

}  // namespace

Folder::~Folder() {
    if (fd_ >= 0) ::close(fd_);
}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

std::variant<OutputTree, records::Error> OutputTree::Open(const fs::path& root) {
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return osError("open the folder", root, errno);
    return OutputTree(root, Folder(fd));
}

std::variant<std::optional<Folder>, records::Error> OutputTree::OpenFolder(const fs::path& relative,
                                                                           bool create) const {
    int fd = ::dup(folder_.fd());
    if (fd < 0) return osError("open the folder", root_, errno);
    Folder current(fd);
    fs::path path = root_;
    for (const auto& part : relative) {
        const std::string name = part.string();
        if (name.empty() || name == ".") continue;
        path /= part;
        if (name == "..") return records::Error{fmt::format("{}: a path leaving the output folder", PrintableName(path.string()))};
        int next = ::openat(current.fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && create) {
            if (::mkdirat(current.fd(), name.c_str(), 0777) != 0 && errno != EEXIST) return osError("create", path, errno);
            next = ::openat(current.fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0) {
            const int errnum = errno;
            if (errnum == ENOENT) return std::optional<Folder>{};
            if ((errnum == ELOOP || errnum == ENOTDIR) && isLink(current.fd(), name)) return refusedLink(path);
            return osError("open the folder", path, errnum);
        }
        current = Folder(next);
    }
    return std::optional<Folder>(std::move(current));
}

records::MaybeError OutputTree::MoveIn(const fs::path& from, const fs::path& relative) const {
    auto folder = OpenFolder(relative.parent_path(), true);
    if (auto* e = std::get_if<records::Error>(&folder)) return *e;
    const auto& f = std::get<std::optional<Folder>>(folder);
    // renameat replaces whatever the name holds, a link included, and never
    // follows it.
    if (::renameat(AT_FDCWD, from.c_str(), f->fd(), relative.filename().c_str()) != 0)
        return osError("move a file to", root_ / relative, errno);
    return std::nullopt;
}

records::MaybeError OutputTree::Remove(const fs::path& relative) const {
    auto folder = OpenFolder(relative.parent_path(), false);
    if (auto* e = std::get_if<records::Error>(&folder)) return *e;
    const auto& f = std::get<std::optional<Folder>>(folder);
    if (!f) return std::nullopt;
    if (::unlinkat(f->fd(), relative.filename().c_str(), 0) != 0 && errno != ENOENT)
        return osError("remove", root_ / relative, errno);
    return std::nullopt;
}

std::variant<std::optional<std::string>, records::Error> OutputTree::Read(const fs::path& relative,
                                                                          std::uintmax_t maxBytes) const {
    auto folder = OpenFolder(relative.parent_path(), false);
    if (auto* e = std::get_if<records::Error>(&folder)) return *e;
    const auto& f = std::get<std::optional<Folder>>(folder);
    if (!f) return std::optional<std::string>{};
    const fs::path path = root_ / relative;
    const int fd = ::openat(f->fd(), relative.filename().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::optional<std::string>{};
        if (errno == ELOOP) return refusedLink(path);
        return osError("open", path, errno);
    }
    Folder file(fd);  // closes it
    struct stat info {};
    if (::fstat(fd, &info) != 0) return osError("examine", path, errno);
    if (!S_ISREG(info.st_mode)) return records::Error{fmt::format("{}: not a regular file", PrintableName(path.string()))};
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes)
        return records::Error{fmt::format("{}: larger than {} bytes", PrintableName(path.string()), maxBytes)};
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return osError("read", path, errno);
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    text.resize(done);
    return std::optional<std::string>(std::move(text));
}

}  // namespace reprocess
