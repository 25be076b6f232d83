/*
 * Finds the version files behind each logical raw file, dates them and merges their rows. The
 * finder puts the versions in order from oldest to latest, and the merge relies on that order,
 * since the header of the last version read is the one kept. Files are streamed in pieces and
 * texts are walked in memory, but both hand numbered lines to the same Merger. A row without a
 * timestamp stops a merge, while dating notes the first such line and reads on.
 */
#include "archived_raw_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <map>

#include <fmt/format.h>

#include "calibration_history/printable_name.h"
#include "file_safety/folder_search.h"
#include "file_safety/input_file.h"

namespace reprocess {

namespace {

using calibration_history::PrintableName;

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Calls each(line number, line) for the lines of a text, without their
// ends (LF or CR LF); stops at the first failure.
records::MaybeError forEachLine(std::string_view text,
                                const std::function<records::MaybeError(std::size_t, std::string_view)>& each) {
    for (std::size_t number = 1; !text.empty(); ++number) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (auto e = each(number, line)) return e;
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    return std::nullopt;
}

// The same for a file read in pieces: a regular file of at most
// kMaxVersionBytes whose lines are at most kMaxLineBytes long. Lines are
// cut at '\n' only, so a NUL byte stays in its line as in forEachLine.
records::MaybeError forEachLineOf(const std::filesystem::path& file,
                                  const std::function<records::MaybeError(std::size_t, std::string_view)>& each) {
    const std::string name = PrintableName(file.filename().string());
    auto opened = file_safety::OpenRegularFile(file);
    if (auto* e = std::get_if<records::Error>(&opened)) return records::Error{PrintableName(e->text)};
    std::FILE* in = std::get<file_safety::FilePtr>(opened).get();
    struct stat info {};
    // The size is taken from the open file, not from its path, so it belongs to the very file read
    // below. The running total in the loop covers a file that grows after this check.
    if (::fstat(::fileno(in), &info) != 0 || static_cast<std::uintmax_t>(info.st_size) > kMaxVersionBytes)
        return records::Error{fmt::format("{}: larger than {} bytes, more than a raw data file holds", name,
                                          kMaxVersionBytes)};
    std::string pending;  // the start of a line whose end is not read yet
    char buffer[8192];
    std::size_t number = 1, total = 0;
    // number moves on before each runs, so outside this lambda it is the number of the line still
    // being gathered, which is the one the errors below name.
    const auto emit = [&](std::string_view line) -> records::MaybeError {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return each(number++, line);
    };
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, in);
        if (n == 0) break;
        total += n;
        if (total > kMaxVersionBytes)
            return records::Error{fmt::format("{}: grew beyond {} bytes while it was read", name, kMaxVersionBytes)};
        std::string_view chunk(buffer, n);
        // A line that lies whole inside one piece is passed as a view into buffer without a copy;
        // only a line that crosses pieces goes through pending. Either view is overwritten or
        // cleared later, so each must copy what it wants to keep.
        for (std::size_t end; (end = chunk.find('\n')) != std::string_view::npos; chunk.remove_prefix(end + 1)) {
            if (pending.empty()) {
                if (auto e = emit(chunk.substr(0, end))) return e;
            } else {
                pending.append(chunk.substr(0, end));
                if (auto e = emit(pending)) return e;
                pending.clear();
            }
        }
        pending.append(chunk);
        // Tested once per piece on the unfinished line. This bounds the memory a file without line
        // ends can take: pending never exceeds 65536 bytes plus one piece of 8192.
        if (pending.size() > kMaxLineBytes)
            return records::Error{fmt::format("{}: line {}: longer than {} bytes", name, number, kMaxLineBytes)};
    }
    // fread returns 0 at the end of the file and on an error alike. The error has to be ruled out
    // before the rest in pending is passed on as a last line without a line end, or a cut row
    // would count as a whole one.
    if (std::ferror(in)) return records::Error{fmt::format("{}: line {}: read failed", name, number)};
    if (!pending.empty()) return emit(pending);
    return std::nullopt;
}

// The timestamp of a row: its first field.
std::variant<records::DateTime, records::Error> timestampOf(std::string_view line, std::string_view version,
                                                            std::size_t number) {
    // Without a comma find gives npos, and the whole line is parsed as the timestamp.
    auto time = records::DateTime::Parse(trimmed(line.substr(0, line.find(','))));
    if (auto* e = std::get_if<records::Error>(&time))
        return records::Error{fmt::format("{}: line {}: {}", PrintableName(version), number, e->text)};
    return std::get<records::DateTime>(time);
}

// The rows of the versions, added one line at a time, oldest version first.
class Merger {
public:
    explicit Merger(const std::string& name) { merged_.name = name; }

    records::MaybeError Add(std::size_t version, std::size_t number, std::string_view line) {
        // Line numbers restart at 1 for each version, so the first line of each is taken as its
        // header, whatever it holds, and replaces the one before. A version without any line
        // leaves the earlier header standing.
        if (number == 1) {
            merged_.header = std::string(line);
            return std::nullopt;
        }
        // Blank lines are passed over before the timestamp is parsed; otherwise one at the end of
        // a file would fail the merge.
        if (trimmed(line).empty()) return std::nullopt;
        auto time = timestampOf(line, versions_[version], number);
        if (auto* e = std::get_if<records::Error>(&time)) return *e;
        // Rows are matched by the trimmed text of their first field; the parsed time serves for
        // the order and for the last timestamp.
        std::string key(trimmed(line.substr(0, line.find(','))));
        // try_emplace keeps the row already there, so the first version holding a timestamp
        // supplies the text that later rows are compared with.
        auto [at, inserted] = rows_.try_emplace(std::move(key), Row{std::get<records::DateTime>(time), std::string(line),
                                                                   version});
        if (inserted) return std::nullopt;
        // The whole line is compared byte for byte. If three versions hold A, B and A, the second
        // makes the conflict; the third counts as repeated and is not named in it, but the row
        // stays conflicting.
        if (at->second.text == line) {
            ++merged_.repeated;
            return std::nullopt;
        }
        auto& c = conflicts_[at->first];
        // The first difference also names the version of the row kept so far, which was not known
        // to be in conflict until now.
        if (c.versions.empty()) {
            c.timestamp = at->first;
            c.versions.push_back(versions_[at->second.version]);
        }
        // A version is named once, however many differing rows it holds, and also when both rows
        // come from the same version.
        if (std::find(c.versions.begin(), c.versions.end(), versions_[version]) == c.versions.end())
            c.versions.push_back(versions_[version]);
        // The row is marked, not erased: after an erase, the next version's row of this timestamp
        // would be inserted as if it were new and would survive.
        at->second.conflicting = true;
        return std::nullopt;
    }

    // Gives the index that Add expects, so it has to be called for a version before its first line
    // is added.
    std::size_t Version(std::string name) {
        versions_.push_back(PrintableName(name));
        return versions_.size() - 1;
    }

    // The rows kept, in time order; the merger is spent.
    MergedRawFile Finish() {
        // Pointers into the map stay valid while they are sorted, so the row texts are neither
        // copied nor moved until the order is settled.
        std::vector<Row*> kept;
        for (auto& [key, row] : rows_)
            if (!row.conflicting) kept.push_back(&row);
        // The map is ordered by the text of the timestamp, which need not be time order. Rows of
        // equal time keep their map order, so the result does not vary between runs.
        std::stable_sort(kept.begin(), kept.end(), [](const Row* a, const Row* b) { return a->time < b->time; });
        merged_.rows.reserve(kept.size());
        for (Row* row : kept) merged_.rows.push_back(std::move(row->text));
        // Only the text was moved out above, so time can still be read. With no row kept, last
        // stays as it was constructed.
        if (!kept.empty()) merged_.last = kept.back()->time;
        for (auto& [key, c] : conflicts_) merged_.conflicts.push_back(std::move(c));
        rows_.clear();
        return std::move(merged_);
    }

private:
    struct Row {
        records::DateTime time;
        std::string text;
        std::size_t version;  // first version holding it
        bool conflicting = false;
    };
    MergedRawFile merged_;
    std::vector<std::string> versions_;
    std::map<std::string, Row> rows_;
    std::map<std::string, Conflict> conflicts_;
};

// "<stem>.<n>.csv" -> "<stem>.csv" and n; false when name is not numbered.
bool numberedVersion(const std::string& name, std::string& plain, long& n) {
    if (name.size() < 6 || name.compare(name.size() - 4, 4, ".csv") != 0) return false;
    const std::string base = name.substr(0, name.size() - 4);
    const std::size_t dot = base.rfind('.');
    // The difference counts the dot and the digits, so at most nine digits pass and std::stol
    // cannot overflow even a 32-bit long. For "X.12.csv" base is "X.12", the difference is 3, n
    // becomes 12 and plain "X.csv".
    if (dot == std::string::npos || dot + 1 == base.size() || base.size() - dot > 10) return false;
    const std::string digits = base.substr(dot + 1);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    n = std::stol(digits);
    plain = base.substr(0, dot) + ".csv";
    return true;
}

// "unread-<k>-<name>" -> "<name>" and k; false for any other name.
bool unreadCopy(const std::string& name, std::string& plain, long& k) {
    constexpr std::string_view prefix = "unread-";
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    // The number ends at the first dash after the prefix, so the name itself may hold dashes:
    // "unread-2-a-b.csv" gives k = 2 and "a-b.csv". Again at most nine digits pass.
    const std::size_t dash = name.find('-', prefix.size());
    if (dash == std::string::npos || dash == prefix.size() || dash - prefix.size() > 9 || dash + 1 == name.size())
        return false;
    const std::string digits = name.substr(prefix.size(), dash - prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    k = std::stol(digits);
    plain = name.substr(dash + 1);
    return true;
}

}  // namespace

std::variant<MergedRawFile, records::Error> MergeVersions(const std::string& name,
                                                            const std::vector<RawVersion>& versions) {
    Merger merger(name);
    for (const auto& version : versions) {
        const std::size_t v = merger.Version(version.name);
        if (auto e = forEachLine(version.text, [&](std::size_t n, std::string_view line) { return merger.Add(v, n, line); }))
            return *e;
    }
    return merger.Finish();
}

std::variant<MergedRawFile, records::Error> MergeVersionFiles(const std::string& name,
                                                                const std::vector<std::filesystem::path>& files) {
    Merger merger(name);
    for (const auto& file : files) {
        const std::size_t v = merger.Version(file.filename().string());
        if (auto e = forEachLineOf(file, [&](std::size_t n, std::string_view line) { return merger.Add(v, n, line); }))
            return *e;
    }
    return merger.Finish();
}

DatedFile LatestRow(const std::vector<std::filesystem::path>& files) {
    DatedFile dated;
    for (const auto& file : files) {
        const std::string version = file.filename().string();
        auto failed = forEachLineOf(file, [&](std::size_t n, std::string_view line) -> records::MaybeError {
            if (n == 1 || trimmed(line).empty()) return std::nullopt;
            auto time = timestampOf(line, version, n);
            if (auto* bad = std::get_if<records::Error>(&time)) {
                // A bad row is noted and reading goes on, because the latest row that dates the
                // file may still follow.
                if (!dated.error) dated.error = *bad;
                return std::nullopt;
            }
            const auto& t = std::get<records::DateTime>(time);
            // The latest time is found by comparison, so the rows need not be in time order.
            if (!dated.latest || *dated.latest < t) dated.latest = t;
            return std::nullopt;
        });
        // The callback itself never fails, so failed comes from the file: it cannot be opened, is
        // too large, has too long a line or breaks off in reading. Rows dated before that still
        // count, and the other versions are still read.
        if (failed && !dated.error) dated.error = failed;
    }
    return dated;
}

std::variant<std::vector<RawFileVersions>, records::Error> FindRawFileVersions(const std::filesystem::path& folder,
                                                                                 const std::string& pattern) {
    // plain name -> (unread copy k, 0 for the file itself; version number, -1 for the plain name) -> file
    std::map<std::string, std::map<std::pair<long, long>, std::filesystem::path>> found;
    // name (a plain name or a numbered version's) under its logical name;
    // an unread copy is older than the file that took its name.
    auto place = [&](const std::string& name, const std::string& base, long n) {
        // unreadCopy leaves plain alone when it returns false, so a name that is not an unread
        // copy keeps base as its logical name.
        std::string plain = base;
        long k = 0;
        if (!unreadCopy(base, plain, k)) k = 0;
        // An unread copy gets a negative first key, so it sorts before the 0 of the file itself
        // and by k among copies: k = 1 gives -999999999 and k = 2 gives -999999998. k has at most
        // nine digits, so the key stays below 0.
        found[plain][{k == 0 ? 0 : -1'000'000'000 + k, n}] = folder / name;
    };
    auto plain = file_safety::FindFiles(folder, pattern);
    if (auto* e = std::get_if<records::Error>(&plain)) return *e;
    // The plain name is the latest version: after every numbered one.
    for (const auto& name : std::get<std::vector<std::string>>(plain)) place(name, name, -1);
    // pattern has to end in ".csv", whose four characters are cut off here: "*_SN120.csv" becomes
    // "*_SN120.*.csv". The added star matches more than digits, so numberedVersion sifts the names
    // below.
    auto numbered = file_safety::FindFiles(folder, pattern.substr(0, pattern.size() - 4) + ".*.csv");
    if (auto* e = std::get_if<records::Error>(&numbered)) return *e;
    for (const auto& name : std::get<std::vector<std::string>>(numbered)) {
        std::string base;
        long n = 0;
        if (numberedVersion(name, base, n)) place(name, base, n);
    }
    std::vector<RawFileVersions> out;
    // A logical file is listed even when only numbered versions or unread copies of it exist.
    for (auto& [name, versions] : found) {
        RawFileVersions v{name, {}};
        // Within one name the numbered versions come before the plain one.
        std::vector<std::pair<std::pair<long, long>, std::filesystem::path>> ordered(versions.begin(), versions.end());
        // The map alone would put the plain name first, as its number is -1; here it counts as
        // LONG_MAX and goes last. With one unread copy the order is unread-1-X.csv, X.1.csv,
        // X.2.csv, X.csv.
        std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
            if (a.first.first != b.first.first) return a.first.first < b.first.first;
            const long na = a.first.second < 0 ? LONG_MAX : a.first.second;
            const long nb = b.first.second < 0 ? LONG_MAX : b.first.second;
            return na < nb;
        });
        for (auto& [key, file] : ordered) v.files.push_back(std::move(file));
        out.push_back(std::move(v));
    }
    return out;
}

}  // namespace reprocess
