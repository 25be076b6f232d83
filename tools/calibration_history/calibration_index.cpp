/*
 * Reads a station's index of dated calibrations and events, and loads the file that each
 * calibration names. ReadCalibrationHistory passes the index text to ParseIndex and then fills in
 * the calibrations, whose files must carry the station's serial number and one factor per channel.
 * ParseIndex checks the lines one by one, sorts the entries by day and refuses duplicates. The
 * line parsers return a bare reason, to which ParseIndex adds the index name and line number. The
 * first failure ends the read, so a caller gets the whole history or one error.
 */
#include "calibration_history/calibration_index.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "calibration_history/printable_name.h"
#include "file_safety/input_file.h"
#include "station/calibration_file.h"

namespace calibration_history {

namespace {

// An index of a station's calibrations is a few kilobytes; one of more than
// 1 MiB is not an index.
constexpr std::uintmax_t kMaxIndexBytes = 1 << 20;

// A calibration factor known to no better than its own size is no
// calibration; a larger figure is a typing error (1e300 would overflow the
// budget's squares into inf).
constexpr double kMaxUncertaintyPercent = 100;

// A carriage return is dropped at the end only, which lets lines that end in CRLF parse like the
// others. The result is a view into the caller's text.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Gives one part more than there are separators: an empty input yields one empty part, and
// neighbouring separators yield an empty part between them. The parts are views and last only as
// long as the text behind s.
std::vector<std::string_view> split(std::string_view s, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = s.find(separator, start);
        parts.push_back(trim(s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// from_chars stops at the first character that does not fit, so the end is compared as well: "5%"
// is refused although it starts with a number. isfinite refuses "inf" and "nan", which from_chars
// parses.
bool parseNumber(std::string_view text, double& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

}  // namespace

std::string IndexFileName(std::int64_t serial) { return fmt::format("calibrations_SN{}.csv", serial); }

std::variant<DayNumber, records::Error> ParseDay(std::string_view text) {
    unsigned y = 0, m = 0, d = 0;
    const bool shaped = text.size() == 10 && text[4] == '-' && text[7] == '-';
    // Each part must be digits over its full width. Parsing into an unsigned makes from_chars
    // refuse a minus sign, so "-4" is no month.
    auto number = [&](std::size_t at, std::size_t n, unsigned& v) {
        const auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + n, v);
        return ec == std::errc() && end == text.data() + at + n;
    };
    // shaped has to be tested first, because the lambda reads at fixed offsets that exist only in
    // a text of ten characters.
    if (shaped && number(0, 4, y) && number(5, 2, m) && number(8, 2, d)) {
        const std::chrono::year_month_day ymd{std::chrono::year(static_cast<int>(y)), std::chrono::month(m),
                                              std::chrono::day(d)};
        // ok() refuses days the calendar lacks, such as 30 February. The number counts days from
        // 1970-01-01, which is day 0.
        if (ymd.ok()) return static_cast<DayNumber>(std::chrono::sys_days(ymd).time_since_epoch().count());
    }
    return records::Error{"not a date YYYY-MM-DD: \"" + PrintableName(text.substr(0, 40)) + "\""};
}

// The inverse of ParseDay: day 1 gives "1970-01-02".
std::string DayText(DayNumber day) {
    const std::chrono::year_month_day ymd{std::chrono::sys_days(std::chrono::days(day))};
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                       static_cast<unsigned>(ymd.day()));
}

namespace {

// The first four fields of a line, and with a Note column the rest of the
// line as the fifth (a note may hold commas).
std::vector<std::string_view> indexFields(std::string_view line, bool withNote) {
    // Without a Note column every comma separates, so a surplus one raises the count and parseLine
    // refuses the line.
    if (!withNote) return split(line, ',');
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    // Only the first four commas separate here: a line that ends in "2,cleaned, dried" has the
    // uncertainty "2" and the note "cleaned, dried". A line with fewer commas returns the fields
    // found, and parseLine judges their number.
    while (fields.size() < 4) {
        const std::size_t end = line.find(',', start);
        fields.push_back(trim(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
        if (end == std::string_view::npos) return fields;
        start = end + 1;
    }
    fields.push_back(trim(line.substr(start)));
    return fields;
}

// The status and the file of a line: a calibration names a file in the
// folder, an event none.
std::optional<std::string> parseStatusAndFile(const std::vector<std::string_view>& fields, DatedCalibration& entry) {
    // Needs at least four fields, which parseLine has checked. A returned text is the reason for
    // refusal and nullopt means success; "provisional" sets neither flag.
    if (fields[2] == "accepted") {
        entry.accepted = true;
    } else if (fields[2] == "event") {
        entry.event = true;
    } else if (fields[2] != "provisional") {
        return "the status must be \"accepted\", \"provisional\" or \"event\", not \"" +
               PrintableName(fields[2].substr(0, 40)) + "\"";
    }
    entry.file = std::string(fields[1]);
    if (entry.event) {
        if (!entry.file.empty() || !fields[3].empty())
            return std::string("an event names no file and no uncertainty (Date,,event,[,Note])");
        return std::nullopt;
    }
    // The name is later joined to the folder, where a slash, "." or ".." would lead to something
    // other than a file directly inside it.
    if (entry.file.empty() || entry.file.find('/') != std::string::npos || entry.file == "." || entry.file == "..")
        return std::string("the file must be a name in the calibrations folder");
    // Every message and the daily record quote the name: it must print as it is.
    if (PrintableName(entry.file) != entry.file)
        return "the file name \"" + PrintableName(entry.file.substr(0, 80)) +
               "\" holds control characters, backslashes or bytes that are not UTF-8";
    return std::nullopt;
}

// The relative uncertainties of a calibration's line, one per channel.
std::optional<std::string> parseUncertainty(std::string_view field, std::size_t channels, DatedCalibration& entry) {
    // Relies on parseStatusAndFile having run first, since that sets the event flag. An event has
    // no factors and so gets no uncertainties.
    if (entry.event) return std::nullopt;
    std::vector<double> percent;
    for (auto part : split(field, ' ')) {
        // Repeated blanks and an empty field both give empty parts. Skipping them allows padding
        // between figures and leaves percent empty when none is stated.
        if (part.empty()) continue;
        double v = 0;
        if (!parseNumber(part, v) || v < 0 || v > kMaxUncertaintyPercent)
            return fmt::format("the uncertainty must be numbers from 0 to {} (in %), not \"{}\"", kMaxUncertaintyPercent,
                               PrintableName(part.substr(0, 40)));
        // Despite the vector's name the values are kept as fractions: 1.5 in the index becomes
        // 0.015.
        percent.push_back(v / 100);
    }
    // The default joins after the division by 100, so it must already be a fraction. It is then
    // spread like any single figure: "2" for four channels gives 0.02 four times. Two or more
    // figures must match the channel count.
    if (percent.empty()) percent.push_back(kDefaultCalibrationUncertainty);
    if (percent.size() == 1) percent.assign(channels, percent.front());
    if (percent.size() != channels) return fmt::format("{} uncertainties for {} channels", percent.size(), channels);
    entry.uncertainty = std::move(percent);
    return std::nullopt;
}

// One line of the index after the header.
std::variant<DatedCalibration, std::string> parseLine(std::string_view line, bool withNote, std::size_t channels) {
    const auto fields = indexFields(line, withNote);
    // A header with a Note column does not oblige a line to have one, so four fields pass under
    // either header.
    if (fields.size() != 4 && !(withNote && fields.size() == 5))
        return std::string(withNote ? "expected 4 or 5 fields (Date,File,Status,Uncertainty (%),Note)"
                                    : "expected 4 fields (Date,File,Status,Uncertainty (%))");
    DatedCalibration entry;
    auto day = ParseDay(fields[0]);
    if (auto* e = std::get_if<records::Error>(&day)) return e->text;
    entry.day = std::get<DayNumber>(day);
    if (auto why = parseStatusAndFile(fields, entry)) return *why;
    if (auto why = parseUncertainty(fields[3], channels, entry)) return *why;
    if (fields.size() == 5) {
        entry.note = std::string(fields[4]);
        if (PrintableName(entry.note) != entry.note)
            return "the note \"" + PrintableName(entry.note.substr(0, 80)) +
                   "\" holds control characters, backslashes or bytes that are not UTF-8";
    }
    return entry;
}

}  // namespace

std::variant<std::vector<DatedCalibration>, records::Error> ParseIndex(std::string_view text, std::string_view name,
                                                                         std::size_t channels) {
    std::vector<DatedCalibration> entries;
    std::size_t lineNumber = 0;
    bool header = true, withNote = false;
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        // Trimming comes before the header comparison, so blanks or a carriage return at the end
        // of the header do no harm.
        const std::string_view line = trim(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        ++lineNumber;
        const auto failure = [&](const std::string& why) {
            return records::Error{fmt::format("{}: line {}: {}", name, lineNumber, why)};
        };
        // This comes before the test for blank lines, so the header must be the very first line
        // and a blank line above it is an error.
        if (header) {
            withNote = line == kIndexHeaderWithNote;
            if (line != kIndexHeader && !withNote)
                return failure(std::string("the header must be \"") + kIndexHeader + "\" or \"" + kIndexHeaderWithNote +
                               "\"");
            header = false;
            continue;
        }
        if (line.empty()) continue;
        auto parsed = parseLine(line, withNote, channels);
        if (auto* why = std::get_if<std::string>(&parsed)) return failure(*why);
        entries.push_back(std::move(std::get<DatedCalibration>(parsed)));
    }
    // header is still true here only if the text was empty, because a first line either clears it
    // or returns an error.
    if (header) return records::Error{std::string(name) + ": line 1: the file is empty"};
    // An event before a calibration of its date: the calibration holds from
    // that day, after the event.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.day != b.day ? a.day < b.day : a.event && !b.event;
    });
    // After the sort, entries of one day and kind are neighbours, so comparing each with the one
    // before finds every duplicate. One event and one calibration may share a day.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (entries[i].day == entries[i - 1].day && entries[i].event == entries[i - 1].event)
            return records::Error{fmt::format("{}: two {} dated {}", name, entries[i].event ? "events" : "calibrations",
                                              DayText(entries[i].day))};
    }
    return entries;
}

std::variant<std::vector<DatedCalibration>, records::Error> ReadCalibrationHistory(
    const std::filesystem::path& folder, std::int64_t serial, std::size_t channels) {
    const auto indexPath = folder / IndexFileName(serial);
    auto text = file_safety::ReadRegularFile(indexPath, kMaxIndexBytes, "a calibration index");
    if (auto* e = std::get_if<records::Error>(&text)) return *e;
    auto parsed = ParseIndex(std::get<std::string>(text), indexPath.string(), channels);
    if (auto* e = std::get_if<records::Error>(&parsed)) return *e;
    auto entries = std::move(std::get<std::vector<DatedCalibration>>(parsed));
    for (auto& entry : entries) {
        // An event's file name is empty, and joining it to the folder would name the folder
        // itself.
        if (entry.event) continue;
        auto read = station::ReadCalibrationFile(folder / entry.file);
        if (auto* e = std::get_if<records::Error>(&read)) return *e;
        entry.calibration = std::move(std::get<records::Calibration>(read));
        const std::string where = (folder / entry.file).string();
        // The file states its own serial number, so a calibration of another instrument listed in
        // this index is caught here.
        if (entry.calibration.SerialNumber != serial)
            return records::Error{fmt::format("{}: SerialNumber {} is not the station's {}", where,
                                              entry.calibration.SerialNumber, serial)};
        // parseUncertainty has already given the entry one uncertainty per channel, so this check
        // makes factors and uncertainties equally long and lets them share an index.
        if (entry.calibration.CalibrationFactors.size() != channels)
            return records::Error{fmt::format("{}: {} calibration factors for {} channels", where,
                                              entry.calibration.CalibrationFactors.size(), channels)};
    }
    return entries;
}

}  // namespace calibration_history
