// The raw data files varomet-langley reads, opened as quillon's other
// readers open what they did not write: without blocking and only when the
// file is a regular one (a FIFO, a device such as a link to /dev/zero, a
// socket or a folder at a raw file's name is refused in one line), and
// within a size cap, so that a wrong or hostile file costs neither the
// machine's memory nor the run's time.
#pragma once

#include <cstdint>
#include <filesystem>

#include "raw_input/raw_data_file.h"

namespace langley {

// A day's raw file holds one row every few seconds, a few megabytes; many
// times that is not one of the instrument's files.
inline constexpr std::uintmax_t kMaxRawFileBytes = 256u << 20;

// The rows of a direct instrument's raw data file (raw_input::ReadCSVfile),
// read from the file opened as described above; failures name path.
raw_input::RawRows ReadRawFile(const std::filesystem::path& path);

}  // namespace langley
