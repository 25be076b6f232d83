/*
 * Turns fstat and stat results into one comparable value and puts the difference between two such
 * values into words. An identity taken from an open descriptor can be held against whatever file
 * later stands at a path, since both go through the same conversion.
 */
#include "file_safety/file_identity.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace file_safety {

namespace {

std::int64_t nanoseconds(const struct timespec& t) {
    // One integer per time makes times directly comparable: 2 s and 5 ns give 2000000005.
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + static_cast<std::int64_t>(t.tv_nsec);
}

FileIdentity identityOf(const struct stat& info) {
    return FileIdentity{info.st_dev, info.st_ino, static_cast<std::int64_t>(info.st_size),
                        nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

}  // namespace

std::optional<FileIdentity> IdentityOf(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return std::nullopt;
    return identityOf(info);
}

std::optional<std::string> ChangedSince(const std::filesystem::path& path, const FileIdentity& seen) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::string("it can no longer be examined: ") + std::strerror(errno);
    return DescribeChange(seen, identityOf(info));
}

std::optional<std::string> DescribeChange(const FileIdentity& seen, const FileIdentity& now) {
    if (now == seen) return std::nullopt;
    // Tested before the sizes, which say nothing about growth when they belong to two different
    // files.
    if (now.device != seen.device || now.inode != seen.inode) return std::string("another file took its name");
    if (now.size > seen.size) {
        return "it grew from " + std::to_string(seen.size) + " to " + std::to_string(now.size) + " bytes";
    }
    if (now.size < seen.size) {
        return "it shrank from " + std::to_string(seen.size) + " to " + std::to_string(now.size) + " bytes";
    }
    // Only a time differs here; a chmod also ends up here, through the status-change time.
    return std::string("it was modified");
}

bool SameContent(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified_ns == b.modified_ns;
}

}  // namespace file_safety
