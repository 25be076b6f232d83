// A station's dated calibrations:
//
//   <station>/calibrations/calibrations_SN<serial>.csv   the index
//   <station>/calibrations/<file>.json                   each calibration it names
//
// The index is a CSV file with the header
//   Date,File,Status,Uncertainty (%)
// and one line per calibration:
//   Date         YYYY-MM-DD: the day on which the file's factors hold (for a
//                lab calibration its day, for a Langley proposal over a
//                period the middle of the period); the calibration is in
//                force from that day until the next line's day
//   File         a calibration file in the same folder, in the instrument's
//                JSON format (VMET_Calibration_SN<serial>.json)
//   Status       "accepted": the operator has checked it (a pre- or
//                post-deployment calibration, a Langley proposal from enough
//                clear half-days); only accepted calibrations end an
//                interpolation. "provisional": in force, never interpolated.
//   Uncertainty  the relative standard uncertainty of the factors in %, from
//                0 to 100: one number for every channel, or one per channel
//                separated by blanks; empty: kDefaultCalibrationUncertainty
// A file name must print as it is (no control characters, no backslash,
// well-formed UTF-8; calibration_history/printable_name.h): messages and
// the daily record quote it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "records/error.h"
#include "records/records.h"

namespace calibration_history {

// Relative standard uncertainty of a calibration factor when the index
// gives none (own choice): twice the upper end of the 0.2-0.5 % that
// aerosol networks quote for Langley-calibrated reference instruments
// (Holben et al. 1998, Remote Sens. Environ. 66, 1-16), because a station
// instrument is calibrated at its own, less stable site. Field instruments
// calibrated by transfer from a Langley-calibrated reference are quoted at
// 0.01-0.02 in AOD at air mass 1 (Eck et al. 1999, J. Geophys. Res. 104,
// 31333), i.e. 1-2 % in the factor.
inline constexpr double kDefaultCalibrationUncertainty = 0.01;

inline constexpr const char* kIndexHeader = "Date,File,Status,Uncertainty (%)";

// Days since 1970-01-01 (UTC calendar).
using DayNumber = std::int64_t;

struct DatedCalibration {
    DayNumber day = 0;
    std::string file;  // name in the calibrations folder
    bool accepted = false;
    std::vector<double> uncertainty;  // relative, one per channel
    records::Calibration calibration;
};

// The index's name for an instrument: "calibrations_SN<serial>.csv".
std::string IndexFileName(std::int64_t serial);

// Parses index text into entries (without their calibrations), in date
// order; name (the file) and the line prefix every failure. Two lines of
// one date are refused; channels is the instrument's channel count, which
// an uncertainty list must match.
std::variant<std::vector<DatedCalibration>, records::Error> ParseIndex(std::string_view text, std::string_view name,
                                                                         std::size_t channels);

// Reads folder/calibrations_SN<serial>.csv and every calibration it names;
// each calibration must be of the serial and hold channels factors.
std::variant<std::vector<DatedCalibration>, records::Error> ReadCalibrationHistory(
    const std::filesystem::path& folder, std::int64_t serial, std::size_t channels);

// "YYYY-MM-DD" to its day number; nullopt-like failure as an Error naming text.
std::variant<DayNumber, records::Error> ParseDay(std::string_view text);
std::string DayText(DayNumber day);

}  // namespace calibration_history
