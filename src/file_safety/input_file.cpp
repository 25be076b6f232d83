/*
 * Opens an input first and judges it afterwards through its descriptor, so the file examined is
 * the file read, even if the name passes to another one meanwhile. ReadRegularFile gets its stream
 * from OpenRegularFile, then holds the size and after that the bytes read against the cap.
 */
#include "file_safety/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace file_safety {

namespace {

// What a file that is not a regular file is, for the message.
std::string_view kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

records::Error tooLarge(const std::filesystem::path& path, std::uintmax_t maxBytes, std::string_view what) {
    return records::Error{"read " + path.string() + ": the file holds more than " + std::to_string(maxBytes) +
                 " bytes, more than " + std::string(what) + " can hold"};
}

}  // namespace

std::variant<FilePtr, records::Error> OpenRegularFile(const std::filesystem::path& path, Links links) {
    // O_NONBLOCK: opening a FIFO without a writer returns at once instead of
    // waiting; the flag is cleared again once the file is known to be regular.
    const int noFollow = links == Links::Refuse ? O_NOFOLLOW : 0;
    // O_NOCTTY keeps a terminal at the path from becoming the controlling terminal before the type
    // check below refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | noFollow);
    // O_NOFOLLOW concerns the last part of the path; links among the folders above it are still
    // followed.
    if (fd < 0 && errno == ELOOP && links == Links::Refuse)
        return records::Error{"open " + path.string() + ": a symbolic link, not followed"};
    if (fd < 0) return records::OsError("open", path, errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // close may overwrite errno, so the reason is saved first.
        const int err = errno;
        ::close(fd);
        return records::OsError("open", path, err);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return records::Error{"open " + path.string() + ": not a regular file (" + std::string(kindOf(info.st_mode)) + ")"};
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int err = errno;
        ::close(fd);
        return records::OsError("open", path, err);
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        const int err = errno;
        ::close(fd);
        return records::OsError("open", path, err);
    }
    // From here fclose also closes the descriptor; before fdopen succeeded, each failure had to
    // close it by hand.
    return FilePtr(file, &std::fclose);
}

std::variant<std::string, records::Error> ReadRegularFile(const std::filesystem::path& path, std::uintmax_t maxBytes,
                                                 std::string_view what, Links links) {
    auto opened = OpenRegularFile(path, links);
    if (auto* error = std::get_if<records::Error>(&opened)) return *error;
    std::FILE* file = std::get<FilePtr>(opened).get();
    struct stat info {};
    if (::fstat(::fileno(file), &info) != 0) return records::OsError("read", path, errno);
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) return tooLarge(path, maxBytes, what);

    std::string content;
    content.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    errno = 0;
    // The file may grow while it is read: stop as soon as it passes the cap.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        // Tested before the append, so content stays within the cap: with maxBytes 100000, a block
        // of 65536 fits, and a further 40000 would make 105536 and fails.
        if (content.size() + n > maxBytes) return tooLarge(path, maxBytes, what);
        content.append(buffer, n);
    }
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart.
    if (std::ferror(file)) return records::OsError("read", path, errno);
    return content;
}

}  // namespace file_safety
