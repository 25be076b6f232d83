// The station folder quillon runs in, as the products need it: the site,
// the instrument and the provenance of its reference data.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "instrument/instrument.h"
#include "reading/station_metadata.h"
#include "records/error.h"
#include "records/records.h"
#include "station/user_settings.h"

namespace reading {

struct Station {
    std::filesystem::path folder;
    station::UserSettings site;
    instrument::Instrument instrument;  // described from the calibration
    std::int64_t serial = 0;
    bool direct = true;
    std::string calibrationFile;  // name, without folder
    std::string calibrationDate;  // "YYYY-MM-DDThh:mm:ssZ"
    records::Calibration calibration;  // the file's content
    std::string atmParamSha256;   // lower-case hex
    StationMetadata metadata;     // station_metadata.ini, or its defaults
    // What the products' up-to-date state covers of the station's own
    // files besides atmParam.data: SHA-256 of user_settings.ini, of the
    // calibration file and of station_metadata.ini ("absent" without one).
    std::string settingsSha256, calibrationSha256, metadataSha256;
};

// Reads user_settings.ini, the one VMET_Calibration_SN*.json, the
// SHA-256 of atmParam.data and the optional station_metadata.ini; each
// failure names its file.
std::variant<Station, records::Error> ReadStation(const std::filesystem::path& folder);

// The daily summary files of the station's instrument, in name order.
std::vector<std::filesystem::path> DailySummaryFiles(const Station& station);

// SHA-256 of a regular file's bytes, lower-case hex (OpenSSL EVP); a FIFO,
// a device or a file of more than maxBytes is refused in one line, without
// waiting and before reading beyond the cap.
std::variant<std::string, records::Error> FileSha256(const std::filesystem::path& path, std::uintmax_t maxBytes);

}  // namespace reading
