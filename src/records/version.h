// The program version, fixed when the program is built: `git describe` of the
// source tree when built from a git checkout, the project version otherwise
// (cmake/version_text.cmake). quillon --version prints it and the data
// products carry it, so both name the same build.
#pragma once

#include <string_view>

namespace records {

std::string_view VersionText();

}  // namespace records
