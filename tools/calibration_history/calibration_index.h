// A station's dated calibrations:
//
//   <station>/calibrations/calibrations_SN<serial>.csv   the index
//   <station>/calibrations/<file>.json                   each calibration it names
//
// The index is a CSV file with the header
//   Date,File,Status,Uncertainty (%)
// (or the same with a last column ",Note") and one line per calibration or
// instrument event:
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
//                "event": something happened to the instrument that may
//                have stepped its factors (a window cleaning, a filter
//                change, a repair); File and Uncertainty are empty. No
//                calibration is carried or interpolated across an event
//                (daily_calibration.h); the event's own day counts as after
//                it. An event and a calibration may share a date (a
//                calibration right after a cleaning): the calibration then
//                holds from that day.
//   Uncertainty  the relative standard uncertainty of the factors in %, from
//                0 to 100: one number for every channel, or one per channel
//                separated by blanks; empty: kDefaultCalibrationUncertainty
//   Note         optional free text (what was done, by whom); the index's
//                own comment, which messages quote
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

inline constexpr const char* kIndexHeaderWithNote = "Date,File,Status,Uncertainty (%),Note";

struct DatedCalibration {
    DayNumber day = 0;
    std::string file;  // name in the calibrations folder; empty for an event
    bool accepted = false;
    bool event = false;  // an instrument event: no file, no factors, no uncertainty
    std::string note;    // the Note column, printable (empty without one)
    std::vector<double> uncertainty;  // relative, one per channel
    records::Calibration calibration;
};

// The index's name for an instrument: "calibrations_SN<serial>.csv".
std::string IndexFileName(std::int64_t serial);

// Parses index text into entries (without their calibrations), in date
// order (an event before a calibration of its date); name (the file) and
// the line prefix every failure. Two calibrations or two events of one date
// are refused; channels is the instrument's channel count, which
// an uncertainty list must match.
std::variant<std::vector<DatedCalibration>, records::Error> ParseIndex(std::string_view text, std::string_view name,
                                                                         std::size_t channels);

// Reads folder/calibrations_SN<serial>.csv and every calibration it names
// (events name none);
// each calibration must be of the serial and hold channels factors.
std::variant<std::vector<DatedCalibration>, records::Error> ReadCalibrationHistory(
    const std::filesystem::path& folder, std::int64_t serial, std::size_t channels);

// "YYYY-MM-DD" to its day number; nullopt-like failure as an Error naming text.
std::variant<DayNumber, records::Error> ParseDay(std::string_view text);
std::string DayText(DayNumber day);

}  // namespace calibration_history
