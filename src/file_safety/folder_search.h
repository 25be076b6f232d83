// Finding the files of a folder whose names match a wildcard pattern.
//
// The pattern is matched against the entry names only, never against the
// folder's own path, so an installation folder whose path holds '*', '?' or
// '[' still works.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "records/error.h"

namespace file_safety {

// The names (without folder) of the regular files in folder that match pattern,
// in ascending byte order. The pattern is a shell-style match of a whole name:
// '*' any run of characters (also empty), '?' one character, '[...]' a class
// with ranges and '^' negation, '\' escapes the next character. Letter case
// must match. A malformed pattern fails ("syntax error in pattern"), a folder
// that cannot be listed with the system's reason ("open <folder>: Permission
// denied").
std::variant<std::vector<std::string>, records::Error> FindFiles(const std::filesystem::path& folder,
                                                                   std::string_view pattern);

// The same for the matching entries that are not regular files (folders,
// FIFOs, devices, dangling links): the candidates a search passed over.
std::variant<std::vector<std::string>, records::Error> FindOtherEntries(const std::filesystem::path& folder,
                                                                          std::string_view pattern);

// True when inner is folder or lies below it, both made absolute and
// resolved first (links, "..", a trailing separator): the tools refuse an
// output folder inside the station they only read.
bool IsWithin(const std::filesystem::path& inner, const std::filesystem::path& folder);

}  // namespace file_safety
