/*
 * Turns one comma-separated command-line record into a RawData and the two paths at its end.
 * GetRawData builds a scan pattern and a matching list of targets for the chosen layout, scans
 * once, then checks the timestamp, the number of items read and the paths, in that order. rawdata
 * is filled between these checks, so after a failure it may hold partial values and the returned
 * error must be looked at first. Error messages find an item's name by its position, so the name
 * tables and the target order must change together.
 */
#include "command_mode/record_input.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "instrument/instrument.h"
#include "station/text_scan.h"

namespace command_mode {

namespace {

// Whole seconds toward zero; a value beyond the integers gives the lowest
// integer, which no timestamp accepts.
std::int64_t truncatedSeconds(double seconds) {
    // Written as a negated "less than" so that NaN takes this branch too. The limit lies just
    // below 2^63, about 9.22e18, beyond which the cast would be undefined.
    if (!(std::fabs(seconds) < 9.2e18)) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(seconds);
}

// Empty parts are kept and the result has at least one element: "a,,b" gives "a", "" and "b", and
// an empty text gives one empty part.
std::vector<std::string> splitAtCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1) {
        parts.push_back(text.substr(start, comma - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

// The names of the record's items after the timestamp (items 7 onward), by
// layout; the channel readings follow them.
constexpr std::string_view kDirectItems[] = {"time zone", "pressure", "ambient temperature", "inside temperature",
                                             "inside humidity"};
// Ambient temperature comes before pressure here, the reverse of the direct layout.
constexpr std::string_view kGlobalItems[] = {"time zone",          "ambient temperature", "pressure",
                                             "ambient humidity",   "inside temperature",  "inside humidity"};
constexpr std::size_t kTimestampItems = 6;

// Why the record's matching stopped before the paths: "item 9 (pressure) is
// not a number: \"nan\"" for the first item that was not read (items counted
// from 1; the six timestamp items share the first comma-separated part).
std::string unreadItem(const std::string& record, std::size_t item, bool direct) {
    const auto parts = splitAtCommas(record);
    // Items 1 to 6 share part 0, so item 9 is part 3 and takes the name at index 2: "pressure" in
    // the global layout, "ambient temperature" in the direct one.
    const std::size_t part = item <= kTimestampItems ? 0 : item - kTimestampItems;
    const std::span<const std::string_view> names =
        direct ? std::span<const std::string_view>(kDirectItems) : std::span<const std::string_view>(kGlobalItems);
    std::string name;
    if (item <= kTimestampItems) {
        name = "timestamp";
    } else if (part - 1 < names.size()) {
        name = std::string(names[part - 1]);
    } else {
        // Past the named items the channels count from 1: direct item 12 is part 6, and less the
        // five names that is channel 1.
        name = "channel " + std::to_string(part - names.size());
    }
    const std::string what = "item " + std::to_string(item) + " (" + name + ")";
    if (part >= parts.size()) return what + " is missing";
    return what + " is not a number: \"" + parts[part].substr(0, 40) + "\"";
}

}  // namespace

RecordPaths GetRawData(std::span<const std::string> args, records::RawData& rawdata) {
    // A missing mode argument selects the global layout, and a missing record is scanned as empty
    // text.
    const bool direct = !args.empty() && args[0] == "d";
    const std::string record = args.size() > 1 ? args[1] : std::string();
    // The record carries the voltage fields of a raw data row of its kind.
    const std::size_t channels =
        instrument::RawFileLayoutOf(direct ? records::InstrumentKind::Direct : records::InstrumentKind::Global)
            .voltages;

    std::int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0, timezone = 0, pressure = 0, ambientTemperature = 0, insideTemperature = 0;
    double ambientHumidity = 0, insideHumidity = 0;
    std::vector<double> voltages(channels, 0);
    std::string instruction;

    std::string pattern = "%04d-%02d-%02d %02d:%02d:%f";
    std::vector<station::ScanTarget> targets = {&year, &month, &day, &hour, &minute, &second, &timezone};
    if (direct) {
        targets.insert(targets.end(), {&pressure, &ambientTemperature, &insideTemperature, &insideHumidity});
    } else {
        targets.insert(targets.end(),
                       {&ambientTemperature, &pressure, &ambientHumidity, &insideTemperature, &insideHumidity});
    }
    // The targets point into the vector's elements, so voltages must not be resized before the
    // scan is done.
    for (double& v : voltages) targets.push_back(&v);
    targets.push_back(&instruction);
    // Index 6 is the time zone, and the last target, the instruction text, is left out. A direct
    // record with six voltages has 18 targets and gets 11 of these fields.
    for (std::size_t i = 6; i + 1 < targets.size(); ++i) pattern += ",%f";  // time zone onward
    pattern += ",%s";
    const std::size_t read = station::ScanText(record, pattern, targets);

    if (direct) {
        rawdata.External_Humidity = insideHumidity;
    } else {
        rawdata.Internal_Humidity = insideHumidity;
        rawdata.External_Humidity = ambientHumidity;
    }
    rawdata.Channel_Voltage = voltages;

    char stamp[160];
    // Rebuilt from the scanned numbers with the seconds cut to whole ones, so 12.7 becomes 12. Six
    // numbers of at most 20 characters, five separators and the end mark need 126 bytes, which
    // fit.
    std::snprintf(stamp, sizeof stamp, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day), static_cast<long long>(hour),
                  static_cast<long long>(minute), static_cast<long long>(truncatedSeconds(second)));
    auto parsed = records::DateTime::Parse(stamp);
    if (auto* error = std::get_if<records::Error>(&parsed)) {
        std::printf("%s\n", error->text.c_str());
        std::fflush(stdout);
        return {"", "", *error};
    }
    rawdata.Timestamps = std::get<records::DateTime>(parsed);

    rawdata.Timezone = timezone;
    rawdata.Internal_Temperature = insideTemperature;
    rawdata.External_Temperature = ambientTemperature;
    rawdata.Pressure = pressure;

    const std::size_t numbers = targets.size() - 1;  // all but the instruction text
    // Targets are filled in order, so the first unread item is the one after the count read. A
    // record that lacks only the instruction text passes here and fails at the path check below.
    if (read < numbers) {
        return {"", "",
                records::Error{"The record's " + unreadItem(record, read + 1, direct) + " (record: \"" +
                                 record.substr(0, 200) + "\")"}};
    }
    // Parts after the second are ignored. Because a blank ends the instruction text, an output
    // path containing one is cut there, which usually leaves a single part and the error below.
    const auto parts = splitAtCommas(instruction);
    if (parts.size() < 2 || parts[0].empty() || parts[1].empty()) {
        return {"", "",
                records::Error{"The record names no output path and calibration path: it must end with "
                                 "\",<output path>,<calibration path>\", without blanks (record: \"" +
                                 record.substr(0, 200) + "\")"}};
    }
    return {parts[0], parts[1], std::nullopt};
}

}  // namespace command_mode
