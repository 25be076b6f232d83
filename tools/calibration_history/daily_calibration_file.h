// The record of the calibration each reprocessed day was processed with,
// written by varomet-reprocess into its output as
// daily_calibration_SN<serial>.csv and read by varomet-products to give
// each day its data level. One line per raw data file:
//   Date                   the day (of the file's last row, as quillon dates its summary)
//   Raw file               the file's name in the station's archive
//   Rows                   rows reprocessed
//   Repeated rows          rows found in more than one archived version, counted once
//   Conflicting rows       timestamps whose versions disagree: left out
//   Calibration            the calibration file in force (in the calibrations folder)
//   Calibration after      the later calibration of an interpolation (empty without one)
//   Weight                 w of the interpolation (empty without one)
//   Basis                  BasisText of daily_calibration.h
//   Level 2.0              "yes" when interpolated between two agreeing accepted calibrations
//   Factor <k>             the factors processed with, channel by channel
//   Uncertainty <k> (%)    their relative standard uncertainty
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "records/error.h"

namespace calibration_history {

struct DayRecord {
    std::string date;  // YYYY-MM-DD
    std::string rawFile;
    std::size_t rows = 0, repeated = 0, conflicting = 0;
    std::string calibration, after;
    double weight = 0;  // meaningful when after is set
    std::string basis;
    bool level2 = false;
    std::vector<double> factors;
    std::vector<double> uncertainty;  // relative
};

std::string DailyCalibrationFileName(std::int64_t serial);

// The file's text: header, then the records in (date, raw file) order.
std::string DailyCalibrationText(std::vector<DayRecord> records, std::size_t channels);

// Parses the text; name (the file) and line prefix every failure.
std::variant<std::vector<DayRecord>, records::Error> ParseDailyCalibration(std::string_view text,
                                                                             std::string_view name);

// Reads folder/daily_calibration_SN<serial>.csv; an absent file is an
// empty list (the folder was not reprocessed).
std::variant<std::vector<DayRecord>, records::Error> ReadDailyCalibration(const std::filesystem::path& folder,
                                                                            std::int64_t serial);

// The relative calibration uncertainty per channel of a day (YYYY-MM-DD) for
// the uncertainty budget of its values: the largest of the day's records
// (several raw files of one date); nullopt when no record holds the date.
std::optional<std::vector<double>> CalibrationUncertaintyOfDay(const std::vector<DayRecord>& records,
                                                               const std::string& date);

// The records of earlier runs with those of this run put over them: a day
// remade now keeps only its new records, whatever raw files it had before.
std::vector<DayRecord> MergeDayRecords(std::vector<DayRecord> earlier, const std::vector<DayRecord>& now);

}  // namespace calibration_history
