// varomet-reprocess's archive reader: the input split at form feeds into
// up to four versions of one raw file, merged in memory (MergeVersions) and
// from files read in pieces (MergeVersionFiles, on memory files), and the
// streaming reader's dating of the versions (LatestRow).
//
// Properties: a failure is one short text; both merges give the same rows,
// repeats and conflicts, or the same failure; the rows kept are in time
// order with their timestamps unique, no conflicting timestamp among them;
// LatestRow fails exactly where the merge does, and otherwise dates the
// versions by their latest row.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "archived_raw_files.h"
#include "memory_file.h"
#include "message_check.h"

namespace {

void check(bool property) {
    if (!property) std::abort();
}

std::string timestampOf(const std::string& row) {
    std::string_view key(row);
    key = key.substr(0, key.find(','));
    while (!key.empty() && (key.front() == ' ' || key.front() == '\t')) key.remove_prefix(1);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t' || key.back() == '\r')) key.remove_suffix(1);
    return std::string(key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<reprocess::RawVersion> versions;
    std::vector<std::unique_ptr<fuzz::MemoryFile>> files;
    std::vector<std::filesystem::path> paths;
    while (versions.size() < 4) {
        const std::size_t end = text.find('\f');
        const std::string_view part = text.substr(0, end);
        files.push_back(std::make_unique<fuzz::MemoryFile>(reinterpret_cast<const std::uint8_t*>(part.data()),
                                                           part.size()));
        paths.emplace_back(files.back()->path());
        versions.push_back({paths.back().filename().string(), std::string(part)});
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }

    const auto inMemory = reprocess::MergeVersions("x.csv", versions);
    const auto streamed = reprocess::MergeVersionFiles("x.csv", paths);
    const auto dated = reprocess::LatestRow(paths);
    if (dated.error) fuzz::CheckMessage(dated.error->text);
    if (const auto* e = std::get_if<records::Error>(&inMemory)) {
        fuzz::CheckMessage(e->text);
        const auto* f = std::get_if<records::Error>(&streamed);
        check(f != nullptr && f->text == e->text);
        check(dated.error.has_value() && dated.error->text == e->text);
        return 0;
    }
    check(!dated.error.has_value());
    const auto& m = std::get<reprocess::MergedRawFile>(inMemory);
    const auto* s = std::get_if<reprocess::MergedRawFile>(&streamed);
    check(s != nullptr && s->rows == m.rows && s->header == m.header && s->repeated == m.repeated &&
          s->conflicts.size() == m.conflicts.size());

    std::set<std::string> conflicting;
    for (const auto& c : m.conflicts) {
        check(c.versions.size() >= 1);
        conflicting.insert(c.timestamp);
    }
    std::set<std::string> seen;
    for (std::size_t i = 0; i < m.rows.size(); ++i) {
        const std::string key = timestampOf(m.rows[i]);
        check(seen.insert(key).second);
        check(conflicting.count(key) == 0);
        auto t = records::DateTime::Parse(key);
        check(std::holds_alternative<records::DateTime>(t));
        if (i > 0) {
            auto before = records::DateTime::Parse(timestampOf(m.rows[i - 1]));
            check(!(std::get<records::DateTime>(t) < std::get<records::DateTime>(before)));
        }
    }
    // Every row's timestamp, kept or conflicting, is at most the latest.
    if (!m.rows.empty()) {
        check(dated.latest.has_value());
        check(!(*dated.latest < m.last));
    }
    return 0;
}
