/*
 * Builds a station's metadata by laying the lines of an optional file over a full set of defaults.
 * ReadStationMetadata makes the defaults first, returns them as they are when there is no file,
 * and otherwise hands them to ParseStationMetadata, which replaces one value a line and stops at
 * the first bad one. Only known keys are accepted, so the map holds the same keys either way.
 * Publisher applies its fallbacks at lookup and leaves the stored values alone.
 */
#include "reading/station_metadata.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "file_safety/input_file.h"

namespace reading {

namespace {

// A metadata file is a few lines of text; anything larger is the wrong file.
constexpr std::uintmax_t kMaxMetadataBytes = 64 * 1024;

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Stripping the trailing carriage return lets files with Windows line endings parse. The result is
// a view into the caller's text.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The search resumes after the inserted text, so a replacement that contains the placeholder is
// not expanded again and the loop ends. what must not be empty, as it would match everywhere.
void replaceAll(std::string& text, std::string_view what, std::string_view with) {
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

const std::string& StationMetadata::Get(std::string_view key) const {
    // Static because a reference is returned and must outlive the call.
    static const std::string kEmpty;
    const auto found = values.find(key);
    return found == values.end() ? kEmpty : found->second;
}

std::string StationMetadata::Publisher(std::string_view field) const {
    const std::string& own = Get("publisher_" + std::string(field));
    if (!own.empty()) return own;
    // An institution has one more step than the other fields: publisher_institution, then
    // creator_institution, then institution. With only the last set to "X", the result is "X".
    return field == "institution" && Get("creator_institution").empty() ? Get("institution")
                                                                          : Get("creator_" + std::string(field));
}

StationMetadata DefaultStationMetadata(const std::filesystem::path& folder, std::int64_t serial) {
    StationMetadata metadata;
    std::string folderName = folder.filename().string();
    // A trailing slash leaves the filename empty, which would make the default station_name empty
    // too.
    if (folderName.empty()) folderName = folder.parent_path().filename().string();  // "station/"
    for (const auto& k : kStationMetadataKeys) {
        std::string value(k.fallback);
        replaceAll(value, "{folder}", folderName);
        replaceAll(value, "{serial}", std::to_string(serial));
        metadata.values.emplace(std::string(k.key), std::move(value));
    }
    return metadata;
}

std::variant<StationMetadata, records::Error> ParseStationMetadata(std::string_view text,
                                                                   const std::filesystem::path& path,
                                                                   StationMetadata metadata) {
    // Left in place, the mark would become part of the first key and make it unknown.
    if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
    std::vector<std::string_view> seen;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        // On a last line without a newline end is npos: substr takes the rest, and the text is
        // then emptied to end the loop.
        const auto end = text.find('\n');
        const std::string_view line = trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;
        const auto fail = [&](const std::string& what) {
            return records::Error{fmt::format("{} line {}: {}", path.string(), lineNumber, what)};
        };
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) return fail("expected \"key = value\"");
        const std::string_view key = trim(line.substr(0, equals));
        const std::string_view value = trim(line.substr(equals + 1));
        const auto known = std::find_if(kStationMetadataKeys.begin(), kStationMetadataKeys.end(),
                                        [&](const MetadataKey& k) { return k.key == key; });
        if (known == kStationMetadataKeys.end()) return fail(fmt::format("unknown key \"{}\"", key));
        // Duplicates are looked up in seen, as values already holds every key from the defaults.
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            return fail(fmt::format("\"{}\" given twice", key));
        // "institution =" is refused here, while "program =" passes because its default is empty.
        if (value.empty() && !known->fallback.empty())
            return fail(fmt::format("\"{}\" is empty (leave the line out for the default)", key));
        seen.push_back(known->key);
        metadata.values[std::string(key)] = std::string(value);
    }
    // Set even for a file of comments only; ReadStation uses it to decide whether to hash the
    // file.
    metadata.fromFile = true;
    return metadata;
}

std::variant<StationMetadata, records::Error> ReadStationMetadata(const std::filesystem::path& folder,
                                                                  std::int64_t serial) {
    StationMetadata defaults = DefaultStationMetadata(folder, serial);
    const auto path = folder / kStationMetadataFileName;
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling link goes on to the reader instead of
    // silently giving the defaults.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return defaults;
    auto text = file_safety::ReadRegularFile(path, kMaxMetadataBytes, "a station metadata file");
    if (auto* e = std::get_if<records::Error>(&text)) return *e;
    return ParseStationMetadata(std::get<std::string>(text), path, std::move(defaults));
}

}  // namespace reading
