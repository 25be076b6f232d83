/*
 * Turns simulated rows into CSV text and puts it on disk, one file per calendar date. Each row's
 * timestamp gives its file name, which keys a map of growing texts, and the instrument's humidity
 * sensor count picks both the header and the column order. Disk writes begin only after all rows
 * are formatted.
 */
#include "raw_file_writer.h"

#include <cerrno>
#include <cstdio>
#include <map>
#include <string>

#include <fmt/format.h>

#include "file_safety/replace_file.h"

namespace varometsim {

namespace {

constexpr const char* kDirectHeader =
    "Timestamp, Time zone (hr), Ambient temperature (C), Ambient pressure (kPa), Inside temperature (C), "
    "Humidity (%), V1 (mV), V2 (mV), V3 (mV), V4 (mV), V5 (mV), V6 (mV)";
constexpr const char* kGlobalHeader =
    "Timestamp, Time zone (hr), Ambient temperature (C), Ambient pressure (kPa), Ambient humidity (%), "
    "Internal temperature (C), Internal humidity (%), V1 (mV), V2 (mV), V3 (mV), V4 (mV), V5 (mV), V6 (mV), "
    "V7 (mV), V8 (mV), V9 (mV)";

// The value order must match the header chosen for the same flag: direct rows put the humidity
// after the internal temperature, global rows put the external humidity before it and the internal
// one after.
std::string rowText(const records::RawData& row, bool direct) {
    std::string line = row.Timestamps.Format();
    if (direct) {
        line += fmt::format(",{},{},{},{},{}", row.Timezone, row.External_Temperature, row.Pressure,
                            row.Internal_Temperature, row.External_Humidity);
    } else {
        line += fmt::format(",{},{},{},{},{},{}", row.Timezone, row.External_Temperature, row.Pressure,
                            row.External_Humidity, row.Internal_Temperature, row.Internal_Humidity);
    }
    for (double v : row.Channel_Voltage) line += fmt::format(",{}", v);
    return line + "\n";
}

}  // namespace

// The width pads with blanks, not zeros: serial 42 with 3 digits gives "SN 42".
std::string RawDataFileName(const records::DateTime& date, const instrument::Instrument& instrument) {
    return fmt::format("{:04d}-{:02d}-{:02d}_VMET_Raw_Data_SN{:{}d}.csv", date.Year(), date.Month(), date.Day(),
                       instrument.serial, instrument.serialDigits);
}

records::MaybeError WriteRawDataFiles(const std::filesystem::path& folder, const instrument::Instrument& instrument,
                                        const std::vector<records::RawData>& rows) {
    const bool direct = instrument.rawFile.humiditySensors == 1;
    std::map<std::string, std::string> files;
    for (const auto& row : rows) {
        auto& text = files[RawDataFileName(row.Timestamps, instrument)];
        // Empty text marks a date's first row, so the header goes in once even when dates
        // interleave.
        if (text.empty()) text = std::string(direct ? kDirectHeader : kGlobalHeader) + "\n";
        text += rowText(row, direct);
    }
    // A failure ends the loop; files already replaced under earlier names stay.
    for (const auto& [name, text] : files) {
        // Through a temporary file renamed into place: quillon never sees
        // half a file, and a link planted at the name is replaced, not followed.
        if (auto e = file_safety::ReplaceFile(folder / name, text)) return e;
    }
    return std::nullopt;
}

}  // namespace varometsim
