// Every input and output path of quillon is built from the folder that holds
// the running executable, never from the working directory.
#pragma once

#include <filesystem>

namespace file_safety {

// The absolute folder of the running executable (resolved once, on first use).
const std::filesystem::path& ExecutableFolder();

}  // namespace file_safety
