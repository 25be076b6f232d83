// Opening the files quillon reads, beside the executable or named in a
// command-mode record. An input must be a regular file: a FIFO would block
// the run, and a device such as /dev/zero never ends; a folder holds no
// content. Files read whole are checked against a size cap before reading,
// so that a wrong file cannot take the machine's memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "records/error.h"

namespace file_safety {

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Whether a symbolic link at the path is followed. A file of quillon's own
// (the daily spectra file, which is read back and replaced) is refused when
// a link stands at its name: "open <path>: a symbolic link, not followed".
enum class Links { Follow, Refuse };

// Opens path for reading when it is a regular file (a symbolic link is
// followed to what it names, unless refused). Otherwise fails with
// "open <path>: not a regular file (a FIFO)" and the like, without waiting
// for a writer at a FIFO; an open failure gives the system's reason.
std::variant<FilePtr, records::Error> OpenRegularFile(const std::filesystem::path& path, Links links = Links::Follow);

// Reads a regular file whole. A file larger than maxBytes (at open or while
// reading) fails with "read <path>: the file holds more than <maxBytes> bytes,
// more than <what> can hold", before anything beyond the cap is read.
std::variant<std::string, records::Error> ReadRegularFile(const std::filesystem::path& path, std::uintmax_t maxBytes,
                                                 std::string_view what, Links links = Links::Follow);

}  // namespace file_safety
