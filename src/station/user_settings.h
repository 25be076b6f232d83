// The site as the user configured it in user_settings.ini.
//
// The file holds four lines taken by position, each matched against its
// pattern (the angle brackets are characters of the file):
//   Altitude <%f> m
//   Longitude <%f> degrees
//   Latitude <%f> degrees
//   AutoMode <%v>
// A line that does not match before its number, or is missing, gives 0; text
// after a number that was read is ignored. Of the lines after the fourth (up
// to 4096 of them), the first that begins with "DailySpectraFile" sets
//   DailySpectraFile <%v>
// which asks, when not 0, for the daily spectra file instead of the per-row
// spectrum CSVs; other lines after the fourth are ignored.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "records/error.h"
#include "records/records.h"

namespace station {

struct UserSettings {
    double Latitude = 0;   // degrees, positive north
    double Longitude = 0;  // degrees, positive east
    double Altitude = 0;   // metres above sea level
    std::int64_t AutoMode = 0;  // 0: the user confirms the site at every start
    std::int64_t DailySpectraFile = 0;  // not 0: one spectra file per day instead of a CSV per row
};

// The site as handed to the row drivers: the settings' position, Timezone 0
// (each row carries its own).
records::GeoLocation GeoLocationOf(const UserSettings& settings);

// The texts in which the batch and command-mode dialogues differ.
struct SettingsTexts {
    std::string_view verifyLine;  // third line of the confirmation dialogue
    std::string_view refusal;     // logger text when the user refuses
};

inline constexpr SettingsTexts kBatchSettingsTexts{"Please verify your location settings:", "Invalid settings values"};

// The longest line, line feed included, that the settings file may hold; a
// longer line and every line after it count as missing.
inline constexpr std::size_t kMaxSettingsLine = 65536;

// The first four lines of an open file (a CR before the LF removed, and a
// UTF-8 byte-order mark at the start of the file); missing lines hold "0". Fails only when the file cannot be read.
std::variant<std::array<std::string, 4>, records::Error> ReadSettingsLines(std::FILE* file,
                                                                            const std::filesystem::path& path);

// Matches the four lines against their patterns.
UserSettings ParseSettingsLines(const std::array<std::string, 4>& lines);

// The DailySpectraFile setting of the lines after the fourth (0 when none
// matches).
std::int64_t DailySpectraFileSetting(std::span<const std::string> furtherLines);

// A location line (altitude, longitude, latitude) whose words before the
// number are there is the setting the user meant: what its brackets hold
// must then be a decimal number (a point before the decimals, no "nan", no
// value beyond a double) within the setting's range: altitude -500 to
// 9000 m, longitude -180 to 180 degrees, latitude -90 to 90 degrees. The
// failure names the file, the line and the text. A line that is not its
// setting's keeps giving 0, as before.
records::MaybeError CheckLocationLines(const std::array<std::string, 4>& lines, const std::filesystem::path& path);

// Opens and reads the settings file; fails when it cannot be opened or read,
// is not a regular file (a FIFO, a device, a folder), or fails the location
// check above.
std::variant<UserSettings, records::Error> ReadSettingsFile(const std::filesystem::path& path);

// The first blank-delimited word of an answer line (empty for a blank line).
std::string FirstWord(std::string_view line);

// Shows the site and asks "Proceed (y/n): "; true when the answer's first
// word is exactly "y". An answer line is read up to its line feed or the end
// of the input.
bool ConfirmSettings(const UserSettings& settings, std::string_view verifyLine, std::istream& in, std::ostream& out);

// Reads user_settings.ini beside the executable and, when AutoMode is 0,
// holds the confirmation dialogue on the console. A refusal writes the
// message block and texts.refusal through the logger and ends the process
// after the pause. The open or read failure is returned for the caller to report.
std::variant<UserSettings, records::Error> readUserSettings(const SettingsTexts& texts);

// The batch twin.
std::variant<UserSettings, records::Error> getUserSettings();

}  // namespace station
