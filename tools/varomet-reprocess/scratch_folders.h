// The scratch stations of a run live in one folder of their own below
// OUTPUT, made afresh by each run (mkdtemp: a new name, mode 0700). A run
// killed with SIGKILL cannot remove it; the next run does, under the
// output's lock: only this program's own scratch folders (by their name
// and this user as owner), every entry removed where it lies, no link
// followed.
#pragma once

#include <filesystem>
#include <string_view>
#include <variant>

#include "records/error.h"

namespace reprocess {

// "<prefix>XXXXXX"; ".scratch" was the one fixed name of earlier versions.
inline constexpr std::string_view kScratchPrefix = ".varomet-reprocess-scratch-";
inline constexpr std::string_view kOldScratchName = ".scratch";

// Whether name is one of this program's scratch folders.
bool IsScratchName(std::string_view name);

// Removes the scratch folders that earlier runs left in output: entries
// with a scratch name that are folders (not links) owned by this user.
records::MaybeError RemoveLeftoverScratch(const std::filesystem::path& output);

// A new scratch folder in output.
std::variant<std::filesystem::path, records::Error> MakeScratchFolder(const std::filesystem::path& output);

// Removes the folder path and everything in it, no link followed.
records::MaybeError RemoveScratchFolder(const std::filesystem::path& path);

}  // namespace reprocess
