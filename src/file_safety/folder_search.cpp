#include "file_safety/folder_search.h"

#include <algorithm>
#include <optional>

namespace file_safety {

namespace {

const records::Error kBadPattern{"syntax error in pattern"};

// Matches one class "[...]" at the start of pattern against c. Returns the
// length of the class text and whether c is in it; nothing when malformed.
std::optional<std::pair<std::size_t, bool>> matchClass(std::string_view pattern, char c) {
    std::size_t i = 1;  // past '['
    bool negated = false;
    if (i < pattern.size() && pattern[i] == '^') {
        negated = true;
        ++i;
    }
    bool matched = false;
    bool first = true;
    for (;;) {
        if (i >= pattern.size()) return std::nullopt;
        if (pattern[i] == ']' && !first) return std::pair{i + 1, matched != negated};
        first = false;
        auto literal = [&](char& out) -> bool {
            if (i >= pattern.size() || pattern[i] == '-' || pattern[i] == ']') return false;
            if (pattern[i] == '\\') {
                ++i;
                if (i >= pattern.size()) return false;
            }
            out = pattern[i++];
            return true;
        };
        char lo = 0;
        if (!literal(lo)) return std::nullopt;
        char hi = lo;
        if (i < pattern.size() && pattern[i] == '-') {
            ++i;
            if (!literal(hi)) return std::nullopt;
        }
        const auto u = static_cast<unsigned char>(c);
        if (static_cast<unsigned char>(lo) <= u && u <= static_cast<unsigned char>(hi)) matched = true;
    }
}

// Checks the syntax of the whole pattern, so that a malformed pattern fails
// whatever the name.
bool wellFormed(std::string_view pattern) {
    for (std::size_t i = 0; i < pattern.size();) {
        if (pattern[i] == '\\') {
            if (i + 1 >= pattern.size()) return false;
            i += 2;
        } else if (pattern[i] == '[') {
            const auto cls = matchClass(pattern.substr(i), 'a');
            if (!cls) return false;
            i += cls->first;
        } else {
            ++i;
        }
    }
    return true;
}

bool matchFrom(std::string_view pattern, std::string_view name) {
    std::size_t p = 0;
    std::size_t n = 0;
    // Backtracking point for the last '*': pattern position after it and the
    // name position it currently stands for.
    std::optional<std::pair<std::size_t, std::size_t>> star;
    while (n < name.size()) {
        if (p < pattern.size()) {
            const char pc = pattern[p];
            if (pc == '*') {
                star = std::pair{++p, n};
                continue;
            }
            if (pc == '?') {
                ++p;
                ++n;
                continue;
            }
            if (pc == '[') {
                const auto cls = matchClass(pattern.substr(p), name[n]);
                if (cls && cls->second) {
                    p += cls->first;
                    ++n;
                    continue;
                }
            } else {
                const std::size_t width = pc == '\\' ? 2 : 1;
                const char literal = pattern[p + width - 1];
                if (literal == name[n]) {
                    p += width;
                    ++n;
                    continue;
                }
            }
        }
        if (!star) return false;
        // Let the last '*' take one more character and retry.
        p = star->first;
        n = ++star->second;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// The names of the entries of folder that match pattern and of which
// wantRegular says whether they are regular files (a symbolic link counts as
// what it names), in ascending byte order; the system's reason when the
// folder cannot be listed.
std::variant<std::vector<std::string>, records::Error> findEntries(const std::filesystem::path& folder,
                                                                     std::string_view pattern, bool wantRegular) {
    if (!wellFormed(pattern)) return kBadPattern;
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if (it->is_regular_file(type_ec) != wantRegular) continue;
        std::string name = it->path().filename().string();
        if (matchFrom(pattern, name)) names.push_back(std::move(name));
    }
    if (ec) return records::OsError("open", folder, ec.value());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::variant<std::vector<std::string>, records::Error> FindFiles(const std::filesystem::path& folder,
                                                                   std::string_view pattern) {
    return findEntries(folder, pattern, true);
}

std::variant<std::vector<std::string>, records::Error> FindOtherEntries(const std::filesystem::path& folder,
                                                                          std::string_view pattern) {
    return findEntries(folder, pattern, false);
}

bool IsWithin(const std::filesystem::path& inner, const std::filesystem::path& folder) {
    const auto a = std::filesystem::weakly_canonical(std::filesystem::absolute(inner));
    const auto b = std::filesystem::weakly_canonical(std::filesystem::absolute(folder));
    auto ai = a.begin();
    for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
        if (bi->empty()) continue;  // trailing separator
        if (ai == a.end() || *ai != *bi) return false;
    }
    return true;
}

}  // namespace file_safety
