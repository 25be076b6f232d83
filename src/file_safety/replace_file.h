// Writing a result file so that no reader ever sees it half-written.
//
// The content goes to a new temporary file in the same folder and is then
// renamed over the final name, which replaces any file of that name in one
// step: the final name holds either the old complete file or the new complete
// one. The temporary file is created exclusively under an unpredictable name
// (O_EXCL | O_NOFOLLOW), so nothing planted at a temporary name, a symbolic
// link least of all, is ever opened or overwritten. An existing output that
// is a device, a FIFO or a socket is written into directly instead: renaming
// over it would replace the node itself with a regular file. Such a write
// never blocks the run: a FIFO that no process reads fails at once ("a FIFO
// that no process reads"), one whose reader takes nothing for 10 s fails
// then, and a socket cannot be opened (its reason is given).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string_view>
#include <variant>

#include "records/error.h"

namespace file_safety {

enum class Durability {
    Renamed,  // visible complete after the rename; may be lost with the page cache
    Synced,   // flushed to disk before the rename, and the folder after it
};

// A new, empty file beside a target, "<target>.<random>.tmp", removed again
// unless it is renamed into place. Failures name the target.
class TemporaryFile {
public:
    // Creates it with the permissions mode (less the process's umask).
    static std::variant<TemporaryFile, records::Error> Beside(const std::filesystem::path& target,
                                                                mode_t mode = 0666);
    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    TemporaryFile(const TemporaryFile&) = delete;
    ~TemporaryFile();

    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }

    // Writes all of data.
    records::MaybeError Write(std::string_view data);

    // Closes the file (flushed to disk first when Synced) and renames it over
    // the target; afterwards the folder too is flushed when Synced. On failure
    // the temporary file is removed and the target left as it was.
    records::MaybeError RenameOver(Durability durability);

private:
    TemporaryFile(int fd, std::filesystem::path path, std::filesystem::path target);
    void discard();

    int fd_;
    std::filesystem::path path_;
    std::filesystem::path target_;
};

// The content of a file to write, in pieces: the next piece, empty at the end.
using ContentSource = std::function<std::variant<std::string_view, records::Error>()>;

enum class SpecialFile { None, Written };

// When file is a device, a FIFO or a socket (not a link to one), writes the
// content into it as described above: Written, or the failure. None when
// file is anything else (or nothing); nothing is then written.
std::variant<SpecialFile, records::Error> WriteIntoSpecialFile(const std::filesystem::path& file,
                                                                 const ContentSource& source);

// Creates or replaces file with content. The folder must exist. On failure
// the temporary file is removed and the final name is left as it was.
records::MaybeError ReplaceFile(const std::filesystem::path& file, std::string_view content,
                                  Durability durability = Durability::Renamed);

// Writes all of data to fd, resuming after interrupted and partial writes;
// false with errno set when a write fails.
bool WriteAll(int fd, std::string_view data);

// Flushes a folder's entries (a rename or removal in it) to disk.
records::MaybeError SyncFolder(const std::filesystem::path& folder);

}  // namespace file_safety
