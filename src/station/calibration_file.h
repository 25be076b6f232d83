// The instrument's calibration file: one JSON object whose keys name the
// fields of records::Calibration, matched exactly or else regardless of
// letter case. Unknown keys are ignored, a missing (or null) key leaves its
// field at zero, "Date" is an RFC 3339 date-time with zone, and a value of the
// wrong JSON type (text for a number, a fraction for the serial number) fails
// the whole file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "instrument/instrument.h"
#include "records/error.h"
#include "records/records.h"

namespace station {

// A calibration file is a few hundred bytes; one of more than 1 MiB is not a
// calibration, and it is refused before it is read.
inline constexpr std::uintmax_t kMaxCalibrationBytes = 1 << 20;

// Fills a calibration from JSON text; arrays and objects nested more than 64
// levels deep are refused before parsing; name (the file) prefixes every failure.
// A calibration factor of a channel the serial's instrument reads must lie
// between 0.001 and 1000 (the failure names the key's line).
std::variant<records::Calibration, records::Error> ParseCalibration(std::string_view json, std::string_view name);

// Reads and parses the calibration file at path, which must be a regular
// file of at most kMaxCalibrationBytes.
std::variant<records::Calibration, records::Error> ReadCalibrationFile(const std::filesystem::path& path);

// The serial number written in a calibration file name: the digits after the
// first "SN", at most the instrument's serial digits (3 direct, 4 global),
// up to the first non-digit; 0 when there are none.
std::int64_t SerialFromFileName(std::string_view fileName, const instrument::Instrument& instrument);

// The channel-current and responsivity computations read one calibration
// factor and one temperature coefficient per channel, and the direct
// instrument's linear temperature law exactly six coefficients: a calibration
// that holds fewer is refused here rather than read past its end.
records::MaybeError CheckCalibrationChannels(const records::Calibration& calibration,
                                             const instrument::Instrument& instrument, std::string_view name);

// The batch twin: finds the one file "VMET_Calibration_SN*.json" beside the
// executable, reads it and checks its name and channel lists. Every failure
// but a malformed search pattern is written through the logger and ends the
// process after the pause.
std::variant<records::Calibration, records::Error> getDeviceCalibration();

}  // namespace station
