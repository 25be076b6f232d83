/*
 * Joins two texts of one day's summary by the time stamps of their rows. Each text is split into
 * lines and each row after the header gets a Stamp from its first field; the earlier rows whose
 * stamp the latest text lacks are put before the latest rows, and a stable sort orders them all.
 * An empty optional means that the earlier text has nothing to add. Lines and stamps are views
 * into the arguments, and only the merged text is a new string.
 */
#include "outputs/summary_merge.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace outputs {

namespace {

// A time stamp as the summary writes it: the year without zero-fill, then
// "-MM-DD hh:mm:ss", whose fixed width orders by text.
struct Stamp {
    std::int64_t year = 0;
    std::string_view rest;  // "-MM-DD hh:mm:ss"
    // The year has no fixed width, so it is compared as a number: as text "999" would sort after
    // "1000".
    bool operator<(const Stamp& other) const {
        return year != other.year ? year < other.year : rest < other.rest;
    }
    bool operator==(const Stamp& other) const { return year == other.year && rest == other.rest; }
};

constexpr std::string_view kRestShape = "-00-00 00:00:00";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Takes at most nine digits as the year, which keeps it far from overflow; a tenth digit falls
// into rest and fails the length check. In kRestShape a '0' accepts any digit and other characters
// must match exactly. Only the shape is checked, not the range of month or hour.
std::optional<Stamp> stampOf(std::string_view line) {
    const std::string_view field = line.substr(0, line.find(','));
    std::size_t digits = 0;
    std::int64_t year = 0;
    while (digits < field.size() && digits < 9 && isDigit(field[digits])) {
        year = year * 10 + (field[digits] - '0');
        ++digits;
    }
    const std::string_view rest = field.substr(digits);
    if (digits == 0 || rest.size() != kRestShape.size()) return std::nullopt;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (kRestShape[i] == '0' ? !isDigit(rest[i]) : rest[i] != kRestShape[i]) return std::nullopt;
    }
    return Stamp{year, rest};
}

// The lines of text without their line feeds (a last line without one too).
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

struct Row {
    Stamp stamp;
    std::string_view line;
};

}  // namespace

std::variant<std::optional<std::string>, records::Error> MergeEarlierSummary(std::string_view earlier,
                                                                               std::string_view latest,
                                                                               std::string_view name) {
    const auto old = linesOf(earlier);
    const auto now = linesOf(latest);
    if (old.empty() || now.empty() || old.front() != now.front()) return std::optional<std::string>();

    // Written by SummaryTimestamp; a row without one would sort first.
    std::vector<Row> latestRows;
    latestRows.reserve(now.size());
    for (std::size_t i = 1; i < now.size(); ++i) latestRows.push_back({stampOf(now[i]).value_or(Stamp{}), now[i]});
    std::vector<Stamp> latestStamps;
    latestStamps.reserve(latestRows.size());
    for (const Row& row : latestRows) latestStamps.push_back(row.stamp);
    // Sorted apart from latestRows because the binary search below needs order, while the rows
    // must keep theirs for equal stamps.
    std::sort(latestStamps.begin(), latestStamps.end());

    std::vector<Row> rows;
    for (std::size_t i = 1; i < old.size(); ++i) {
        const auto stamp = stampOf(old[i]);
        if (!stamp) {
            return records::Error{std::string(name) + ": line " + std::to_string(i + 1) +
                                    ": no time stamp \"Y-MM-DD hh:mm:ss\" starts the row, so the earlier summary of "
                                    "this day cannot be merged with the new one; move it aside to replace it"};
        }
        // Where both texts have a stamp, the latest row wins. Earlier rows that share a stamp
        // missing from latest are all kept.
        if (!std::binary_search(latestStamps.begin(), latestStamps.end(), *stamp)) rows.push_back({*stamp, old[i]});
    }
    if (rows.empty()) return std::optional<std::string>();

    rows.insert(rows.end(), latestRows.begin(), latestRows.end());
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.stamp < b.stamp; });

    std::string merged;
    merged.reserve(earlier.size() + latest.size());
    merged.append(now.front()).push_back('\n');
    for (const Row& row : rows) merged.append(row.line).push_back('\n');
    return std::optional<std::string>(std::move(merged));
}

}  // namespace outputs
