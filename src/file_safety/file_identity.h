// What identifies the content of a file between two looks at it: the file
// system and inode (a file replaced under the same name has another), the size
// and the modification and status-change times (a write changes both; the
// status-change time cannot be set back by a program).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace file_safety {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t size = -1;
    std::int64_t modified_ns = 0;  // since the epoch
    std::int64_t changed_ns = 0;   // status change, since the epoch

    bool operator==(const FileIdentity&) const = default;
};

// The identity of an open file; nullopt when the system cannot tell it.
std::optional<FileIdentity> IdentityOf(int fd);

// Nothing when the file at path still has identity `seen`; otherwise what
// differs, for a message ("it grew from 120 to 180 bytes", ...).
std::optional<std::string> ChangedSince(const std::filesystem::path& path, const FileIdentity& seen);

// What differs between two identities of a file, as ChangedSince says it;
// nothing when they are equal.
std::optional<std::string> DescribeChange(const FileIdentity& seen, const FileIdentity& now);

// The same file with the same bytes as far as the identity tells, the
// status-change time left out: a rename sets it, a write sets the
// modification time as well.
bool SameContent(const FileIdentity& a, const FileIdentity& b);

}  // namespace file_safety
