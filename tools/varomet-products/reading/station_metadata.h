// Who runs a station and under which terms its data are given out, for the
// CF and ACDD attributes of the NetCDF products: read from the optional
// station_metadata.ini beside user_settings.ini in the station folder.
//
//   # comment
//   institution = Solar Radiation Laboratory, Example University
//   creator_name = Jane Doe
//
// One "key = value" a line; blank lines and lines starting with # are
// skipped; the value is the text after the first "=", trimmed, and may be
// empty only where the default is empty. The keys and their defaults are
// kStationMetadataKeys; an unknown key, a key given twice or a line without
// "=" fails with the file and line, so that a misspelt key is not lost.
// Without the file every key keeps its default.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "records/error.h"

namespace reading {

inline constexpr std::string_view kStationMetadataFileName = "station_metadata.ini";

struct MetadataKey {
    std::string_view key;
    std::string_view fallback;  // "{folder}" and "{serial}" are replaced; empty: the attribute is left out
};

// The keys of station_metadata.ini and their defaults (docs/outputs.md).
// Empty defaults are ACDD contacts the software cannot know; the NetCDF
// leaves those attributes out rather than writing a made-up address.
inline constexpr std::array<MetadataKey, 20> kStationMetadataKeys{{
    {"station_id", "varomet_sn{serial}"},
    {"station_name", "{folder}"},
    {"institution", "not stated (station_metadata.ini gives none)"},
    {"project", "not stated (station_metadata.ini gives none)"},
    {"program", ""},
    {"license", "not stated: ask the creator before reusing these data (station_metadata.ini gives no license)"},
    {"naming_authority", "local"},
    {"creator_name", "not stated (station_metadata.ini gives none)"},
    {"creator_type", "institution"},
    {"creator_institution", ""},
    {"creator_email", ""},
    {"creator_url", ""},
    {"publisher_name", ""},
    {"publisher_type", ""},
    {"publisher_institution", ""},
    {"publisher_email", ""},
    {"publisher_url", ""},
    {"acknowledgement", ""},
    {"references", ""},
    {"comment", ""},
}};

struct StationMetadata {
    std::map<std::string, std::string, std::less<>> values;  // every key of kStationMetadataKeys
    bool fromFile = false;                                   // station_metadata.ini was read

    // The value of key; empty when neither the file nor the default gives one.
    const std::string& Get(std::string_view key) const;
    // The value, or the creator's for an unset publisher_* key (ACDD: the
    // publisher is often the creator).
    std::string Publisher(std::string_view field) const;
};

// The defaults of a station in folder (its name) with an instrument serial.
StationMetadata DefaultStationMetadata(const std::filesystem::path& folder, std::int64_t serial);

// Parses the text of a station_metadata.ini over the defaults; errors name path and line.
std::variant<StationMetadata, records::Error> ParseStationMetadata(std::string_view text,
                                                                   const std::filesystem::path& path,
                                                                   StationMetadata defaults);

// Reads folder/station_metadata.ini when it exists, the defaults when not.
std::variant<StationMetadata, records::Error> ReadStationMetadata(const std::filesystem::path& folder,
                                                                  std::int64_t serial);

}  // namespace reading
