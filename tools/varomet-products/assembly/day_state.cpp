/*
 * Decides whether a day's products can be left alone, by comparing a small state file with what it
 * would contain now. RecordState writes the hash of the inputs and the identity of each product;
 * UpToDate rebuilds the same text and compares. RecordState has to run after the products are in
 * place under their final names, since it takes their identities at that moment.
 */
#include "assembly/day_state.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <cstdint>
#include <variant>

#include <fmt/format.h>

#include "file_safety/input_file.h"
#include "file_safety/replace_file.h"

namespace assembly {

namespace {

// A state file holds a few short lines.
constexpr std::uintmax_t kMaxStateBytes = 64u << 10;

// Shared by writer and checker, so a change of format makes every older state file count as out of
// date.
std::string stateText(const std::string& inputsSha256, const std::vector<std::filesystem::path>& productFiles) {
    std::string text = "inputs " + inputsSha256 + "\n";
    for (const auto& p : productFiles) text += "product " + p.filename().string() + " " + IdentityText(p) + "\n";
    return text;
}

}  // namespace

// Uses metadata only, without reading the content. The change time also reveals a file rewritten
// with its modification time put back. Nanoseconds are padded to nine digits, so 5 ns after second
// 12 reads 12.000000005.
std::string IdentityText(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return "absent";
    return fmt::format("{}:{}:{}:{}.{:09}:{}.{:09}", static_cast<std::uintmax_t>(info.st_dev),
                       static_cast<std::uintmax_t>(info.st_ino), static_cast<std::intmax_t>(info.st_size),
                       static_cast<std::intmax_t>(info.st_mtim.tv_sec), info.st_mtim.tv_nsec,
                       static_cast<std::intmax_t>(info.st_ctim.tv_sec), info.st_ctim.tv_nsec);
}

std::string TextSha256(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    // Two digits per byte keep the length fixed at 64: a byte of 10 gives "0a".
    for (unsigned int i = 0; i < length; ++i) hex += fmt::format("{:02x}", digest[i]);
    return hex;
}

std::filesystem::path StateFileOf(const std::filesystem::path& outputFolder, const std::string& stem) {
    // The stem carries the level's suffix, so each level of a day has its own state.
    return outputFolder / ("." + stem + ".inputs");
}

bool UpToDate(const std::filesystem::path& stateFile, const std::string& inputsSha256,
              const std::vector<std::filesystem::path>& productFiles) {
    // Needed besides the comparison: a product recorded as absent would otherwise match while
    // still missing.
    for (const auto& p : productFiles)
        if (IdentityText(p) == "absent") return false;
    auto recorded = file_safety::ReadRegularFile(stateFile, kMaxStateBytes, "a state file");
    const auto* text = std::get_if<std::string>(&recorded);
    // A state file that is missing, unreadable or too large just means the day is made again.
    return text != nullptr && *text == stateText(inputsSha256, productFiles);
}

records::MaybeError RecordState(const std::filesystem::path& stateFile, const std::string& inputsSha256,
                                const std::vector<std::filesystem::path>& productFiles) {
    // Always renamed into place, whatever is at the name (ReplaceFile would
    // write into a FIFO planted there and wait for a reader).
    auto temp = file_safety::TemporaryFile::Beside(stateFile, 0644);
    if (auto* e = std::get_if<records::Error>(&temp)) return *e;
    auto& file = std::get<file_safety::TemporaryFile>(temp);
    if (auto e = file.Write(stateText(inputsSha256, productFiles))) return e;
    return file.RenameOver(file_safety::Durability::Renamed);
}

}  // namespace assembly
