#include "archived_raw_files.h"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "file_safety/folder_search.h"

namespace reprocess {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The lines of a text without their ends (LF or CR LF).
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    return out;
}

// "<stem>.<n>.csv" -> "<stem>.csv" and n; false when name is not numbered.
bool numberedVersion(const std::string& name, std::string& plain, long& n) {
    if (name.size() < 6 || name.compare(name.size() - 4, 4, ".csv") != 0) return false;
    const std::string base = name.substr(0, name.size() - 4);
    const std::size_t dot = base.rfind('.');
    if (dot == std::string::npos || dot + 1 == base.size() || base.size() - dot > 10) return false;
    const std::string digits = base.substr(dot + 1);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    n = std::stol(digits);
    plain = base.substr(0, dot) + ".csv";
    return true;
}

}  // namespace

std::variant<MergedRawFile, records::Error> MergeVersions(const std::string& name,
                                                            const std::vector<RawVersion>& versions) {
    MergedRawFile merged;
    merged.name = name;
    struct Row {
        records::DateTime time;
        std::string text;
        std::string version;  // first version holding it
        bool conflicting = false;
    };
    std::map<std::string, Row> byTimestamp;
    std::map<std::string, Conflict> conflicts;
    for (const auto& version : versions) {
        const auto all = lines(version.text);
        if (all.empty()) continue;
        merged.header = std::string(all.front());
        for (std::size_t i = 1; i < all.size(); ++i) {
            const std::string_view line = all[i];
            if (trimmed(line).empty()) continue;
            const std::string key(trimmed(line.substr(0, line.find(','))));
            auto time = records::DateTime::Parse(key);
            if (auto* e = std::get_if<records::Error>(&time))
                return records::Error{fmt::format("{}: line {}: {}", version.name, i + 1, e->text)};
            auto [at, inserted] = byTimestamp.try_emplace(key, Row{std::get<records::DateTime>(time),
                                                                   std::string(line), version.name});
            if (inserted) continue;
            if (at->second.text == line) {
                ++merged.repeated;
                continue;
            }
            auto& c = conflicts[key];
            if (c.versions.empty()) {
                c.timestamp = key;
                c.versions.push_back(at->second.version);
            }
            if (std::find(c.versions.begin(), c.versions.end(), version.name) == c.versions.end())
                c.versions.push_back(version.name);
            at->second.conflicting = true;
        }
    }
    std::vector<const Row*> kept;
    for (const auto& [key, row] : byTimestamp)
        if (!row.conflicting) kept.push_back(&row);
    std::stable_sort(kept.begin(), kept.end(), [](const Row* a, const Row* b) { return a->time < b->time; });
    for (const Row* row : kept) merged.rows.push_back(row->text);
    if (!kept.empty()) merged.last = kept.back()->time;
    for (auto& [key, c] : conflicts) merged.conflicts.push_back(std::move(c));
    return merged;
}

std::variant<std::vector<RawFileVersions>, records::Error> FindRawFileVersions(const std::filesystem::path& folder,
                                                                                 const std::string& pattern) {
    std::map<std::string, std::map<long, std::filesystem::path>> found;  // plain name -> version number -> file
    auto plain = file_safety::FindFiles(folder, pattern);
    if (auto* e = std::get_if<records::Error>(&plain)) return *e;
    // The plain name is the latest version: after every numbered one.
    for (const auto& name : std::get<std::vector<std::string>>(plain)) found[name][-1] = folder / name;
    auto numbered = file_safety::FindFiles(folder, pattern.substr(0, pattern.size() - 4) + ".*.csv");
    if (auto* e = std::get_if<records::Error>(&numbered)) return *e;
    for (const auto& name : std::get<std::vector<std::string>>(numbered)) {
        std::string base;
        long n = 0;
        if (numberedVersion(name, base, n)) found[base][n] = folder / name;
    }
    std::vector<RawFileVersions> out;
    for (auto& [name, versions] : found) {
        RawFileVersions v{name, {}};
        for (auto& [n, file] : versions)
            if (n >= 0) v.files.push_back(file);
        if (versions.count(-1)) v.files.push_back(versions[-1]);
        out.push_back(std::move(v));
    }
    return out;
}

}  // namespace reprocess
