// Whether a day's products are up to date with their inputs, so that a run
// remakes only the days whose daily summary or spectrum files changed.
//
// What a day's products were made from is kept beside them in a small state
// file "<output>/.<product stem>.inputs", written (atomically) after both
// products are in place: the SHA-256 of the inputs' description (the
// program's version, the station's calibration and atmParam.data, and the
// identity of the summary and of every spectrum file the day reads or found
// missing: device, inode, size, modification and status-change times) and
// the identity of each product as published. A day is up to date when the
// description is the same and the products are still the files published;
// a product removed or replaced, a summary rewritten by a later quillon run
// or a spectrum file added, removed or touched remakes the day. The
// status-change time cannot be set back by a program, so a file changed and
// given its old modification time again still counts as changed.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "records/error.h"

namespace assembly {

// "<device>:<inode>:<size>:<mtime ns>:<ctime ns>" of the file at path (a
// link followed), or "absent".
std::string IdentityText(const std::filesystem::path& path);

// SHA-256 of text, lower-case hex.
std::string TextSha256(std::string_view text);

// The state file of the products with the given stem.
std::filesystem::path StateFileOf(const std::filesystem::path& outputFolder, const std::string& stem);

// True when the state file records inputsSha256 and every product is still
// the file it records.
bool UpToDate(const std::filesystem::path& stateFile, const std::string& inputsSha256,
              const std::vector<std::filesystem::path>& productFiles);

// Records inputsSha256 and the products' identities as they are now.
records::MaybeError RecordState(const std::filesystem::path& stateFile, const std::string& inputsSha256,
                                const std::vector<std::filesystem::path>& productFiles);

}  // namespace assembly
