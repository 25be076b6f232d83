// One run of a tool per output folder.
//
// A tool holds an exclusive flock(2) on "<folder>/.<program>.lock" while it
// writes into the folder: two runs into one folder would otherwise publish
// each other's half-made files or remove each other's temporary files. As
// with the station lock, the lock file is created when missing and never
// deleted, a link planted at its name is refused, and the kernel releases the
// lock however the process ends. After taking the lock the tool checks that
// the file it locked is still the one at the name: a lock file removed or
// replaced by hand between the open and the flock would otherwise let two
// runs hold locks on two different files. Then it tries once more.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "records/error.h"

namespace file_safety {

// Holds the lock until destroyed.
class OutputLock {
public:
    OutputLock(OutputLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    OutputLock& operator=(OutputLock&&) = delete;
    OutputLock(const OutputLock&) = delete;
    ~OutputLock();

private:
    friend std::variant<OutputLock, records::Error> LockOutputFolder(const std::filesystem::path& folder,
                                                                       std::string_view program);
    explicit OutputLock(int fd) : fd_(fd) {}
    int fd_;
};

// The name of program's lock file in an output folder: ".<program>.lock".
std::string OutputLockName(std::string_view program);

// Takes program's lock on folder (which must exist) without waiting. Fails in
// one line when another run holds it ("Another varomet-products run is
// writing into <folder> (it holds <lock file>); this run ends."), and with
// the system's reason when the lock file cannot be made (EROFS, EACCES, ...).
std::variant<OutputLock, records::Error> LockOutputFolder(const std::filesystem::path& folder,
                                                            std::string_view program);

}  // namespace file_safety
