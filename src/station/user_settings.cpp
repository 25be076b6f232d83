#include "station/user_settings.h"

#include <cerrno>
#include <iostream>
#include <optional>
#include <span>
#include <vector>

#include "console/logger.h"
#include "console/process_exit.h"
#include "file_safety/executable_folder.h"
#include "file_safety/input_file.h"
#include "raw_input/decimal_number.h"
#include "station/format_v.h"
#include "station/text_scan.h"

namespace station {

records::GeoLocation GeoLocationOf(const UserSettings& settings) {
    records::GeoLocation location;
    location.Latitude = settings.Latitude;
    location.Longitude = settings.Longitude;
    location.Altitude = settings.Altitude;
    return location;
}

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// An answer line, kept to its first kMaxSettingsLine characters.
std::string readAnswer(std::istream& in) {
    std::string line;
    for (int c; (c = in.get()) != std::char_traits<char>::eof() && c != '\n';) {
        if (line.size() < kMaxSettingsLine) line += static_cast<char>(c);
    }
    return line;
}

// The site's coordinates as a line states them, with the range a station on
// the ground can have: latitude and longitude by their definition (negative
// for South and West), the altitude from the shore of the Dead Sea (-430 m)
// to the highest summit (8849 m), with a margin.
struct LocationLine {
    std::string_view word;  // the line's first word, before " <"
    std::string_view unit;
    double min, max;
};

constexpr LocationLine kLocationLines[] = {
    {"Altitude", "metres", -500, 9000},
    {"Longitude", "degrees", -180, 180},
    {"Latitude", "degrees", -90, 90},
};

// A text of the file as quoted in a message: cut short, control bytes as '?'.
std::string quoted(std::string_view text) {
    constexpr std::size_t kMaxQuoted = 64;
    std::string out = "\"";
    for (const char c : text.substr(0, kMaxQuoted)) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    if (text.size() > kMaxQuoted) out += "...";
    return out + "\"";
}

// What a location line holds between its brackets when its first word, the
// blanks and '<' are there (the line is the setting the user meant): the
// text after '<' and any blanks, up to '>', a blank or the end of the line.
std::optional<std::string_view> bracketed(std::string_view line, std::string_view word) {
    if (!line.starts_with(word)) return std::nullopt;
    std::size_t pos = word.size();
    const std::size_t blanks = pos;
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    if (pos == blanks || pos >= line.size() || line[pos] != '<') return std::nullopt;
    ++pos;
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    std::size_t end = pos;
    while (end < line.size() && line[end] != '>' && line[end] != ' ' && line[end] != '\t') ++end;
    return line.substr(pos, end - pos);
}

}  // namespace

records::MaybeError CheckLocationLines(const std::array<std::string, 4>& lines, const std::filesystem::path& path) {
    for (std::size_t i = 0; i < std::size(kLocationLines); ++i) {
        const LocationLine& rule = kLocationLines[i];
        const auto text = bracketed(lines[i], rule.word);
        if (!text) continue;  // not this setting's line: the setting is 0, as it always was
        const std::string where =
            path.string() + ": line " + std::to_string(i + 1) + ": " + std::string(rule.word) + " " + quoted(*text);
        const std::string wanted = std::string(rule.word) + " takes a decimal number of " + std::string(rule.unit) +
                                   " from " + FormatV(rule.min) + " to " + FormatV(rule.max);
        const auto value = raw_input::ParseDecimal(*text);
        if (value && *value >= rule.min && *value <= rule.max) continue;
        std::string pointed(*text);
        for (char& c : pointed) c = c == ',' ? '.' : c;
        if (pointed != *text && raw_input::ParseDecimal(pointed)) {
            return records::Error{where + ": a decimal comma; " + wanted + ", with a point before its decimals"};
        }
        return records::Error{where + ": " + wanted};
    }
    return std::nullopt;
}

namespace {

// Reads the next lines of file into slots, in order, leaving a slot as it is
// when the file ends first; a line longer than kMaxSettingsLine and every
// line after it count as missing. True when the lines after the last slot
// may still be read.
std::variant<bool, records::Error> readLines(std::FILE* file, const std::filesystem::path& path,
                                             std::span<std::string> slots, bool startOfFile) {
    for (std::string& slot : slots) {
        std::string line;
        bool any = false;
        bool tooLong = false;
        int c;
        while ((c = std::getc(file)) != EOF) {
            any = true;
            if (c == '\n') break;
            if (line.size() + 1 == kMaxSettingsLine) {  // no room left for the line feed
                tooLong = true;
                break;
            }
            line += static_cast<char>(c);
        }
        if (std::ferror(file)) return records::OsError("read", path, errno);
        if (!any || tooLong) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Editors on Windows start a UTF-8 file with a byte-order mark; it is
        // not part of the first line's text.
        if (startOfFile && &slot == &slots.front() && line.starts_with(kUtf8ByteOrderMark))
            line.erase(0, kUtf8ByteOrderMark.size());
        slot = std::move(line);
        if (c == EOF) return false;
    }
    return true;
}

// The lines after the fourth that are looked at for optional settings (a
// settings file is a few lines; a longer one is no settings file).
constexpr std::size_t kFurtherLines = 4096;

}  // namespace

std::variant<std::array<std::string, 4>, records::Error> ReadSettingsLines(std::FILE* file,
                                                                            const std::filesystem::path& path) {
    std::array<std::string, 4> lines{"0", "0", "0", "0"};
    auto read = readLines(file, path, lines, true);
    if (auto* error = std::get_if<records::Error>(&read)) return *error;
    return lines;
}

UserSettings ParseSettingsLines(const std::array<std::string, 4>& lines) {
    UserSettings settings;
    const ScanTarget altitude[] = {&settings.Altitude};
    const ScanTarget longitude[] = {&settings.Longitude};
    const ScanTarget latitude[] = {&settings.Latitude};
    const ScanTarget autoMode[] = {&settings.AutoMode};
    ScanText(lines[0], "Altitude <%f> m", altitude);
    ScanText(lines[1], "Longitude <%f> degrees", longitude);
    ScanText(lines[2], "Latitude <%f> degrees", latitude);
    ScanText(lines[3], "AutoMode <%v>", autoMode);
    return settings;
}

std::int64_t DailySpectraFileSetting(std::span<const std::string> furtherLines) {
    for (const auto& line : furtherLines) {
        std::int64_t value = 0;
        const ScanTarget target[] = {&value};
        if (ScanText(line, "DailySpectraFile <%v>", target) == 1) return value;
    }
    return 0;
}

std::variant<UserSettings, records::Error> ReadSettingsFile(const std::filesystem::path& path) {
    auto opened = file_safety::OpenRegularFile(path);
    if (auto* error = std::get_if<records::Error>(&opened)) return *error;
    std::FILE* file = std::get<file_safety::FilePtr>(opened).get();
    std::array<std::string, 4> lines{"0", "0", "0", "0"};
    auto more = readLines(file, path, lines, true);
    if (auto* error = std::get_if<records::Error>(&more)) return *error;
    if (auto error = CheckLocationLines(lines, path)) return *error;
    UserSettings settings = ParseSettingsLines(lines);
    // The further lines one at a time, up to the first that sets DailySpectraFile.
    for (std::size_t n = 0; std::get<bool>(more) && n < kFurtherLines; ++n) {
        std::string line[1];
        more = readLines(file, path, line, false);
        if (auto* error = std::get_if<records::Error>(&more)) return *error;
        if (line[0].starts_with("DailySpectraFile")) {
            settings.DailySpectraFile = DailySpectraFileSetting(line);
            break;
        }
    }
    return settings;
}

std::string FirstWord(std::string_view line) {
    std::size_t start = 0;
    while (start < line.size() && isBlank(line[start])) ++start;
    std::size_t end = start;
    while (end < line.size() && !isBlank(line[end])) ++end;
    return std::string(line.substr(start, end - start));
}

bool ConfirmSettings(const UserSettings& settings, std::string_view verifyLine, std::istream& in, std::ostream& out) {
    out << " \n"
        << "                ******* Settings *******\n"
        << " \n"
        << verifyLine << '\n'
        << "Altitude: " << FormatV(settings.Altitude) << " meters\n"
        << "Longitude: " << FormatV(settings.Longitude) << " degrees (\"-\" for West and \"+\" for East)\n"
        << "Latitude: " << FormatV(settings.Latitude) << " degrees (\"-\" for South and \"+\" for North)\n"
        << " \n"
        << "Proceed (y/n): " << std::flush;
    return FirstWord(readAnswer(in)) == "y";
}

std::variant<UserSettings, records::Error> readUserSettings(const SettingsTexts& texts) {
    auto settings = ReadSettingsFile(file_safety::ExecutableFolder() / "user_settings.ini");
    if (auto* read = std::get_if<UserSettings>(&settings); read && read->AutoMode == 0) {
        if (!ConfirmSettings(*read, texts.verifyLine, std::cin, std::cout)) {
            std::cout << " \n"
                      << "                ******* MESSAGE *******\n"
                      << "Please change the UserSettings file in your current directory.\n"
                      << std::flush;
            console::Error.Println(texts.refusal);
            console::ExitWithPause();
        }
    }
    return settings;
}

std::variant<UserSettings, records::Error> getUserSettings() { return readUserSettings(kBatchSettingsTexts); }

}  // namespace station
