// Failures are values: a stage returns one, its caller reports it once.
#pragma once

#include <optional>
#include <string>

namespace records {

struct Error {
    std::string text;
};

// No value means success.
using MaybeError = std::optional<Error>;

}  // namespace records

#include <filesystem>
#include <string_view>

namespace records {

// A failure of the operating system in the form "<op> <path>: <description>",
// e.g. "open /opt/quillon/user_settings.ini: No such file or directory".
Error OsError(std::string_view op, const std::filesystem::path& path, int errnum);

}  // namespace records
