// The data levels of the products, named in the file names
// (<date>_VMET_SN<serial>_L<level>.nc and .csv) and in the NetCDF
// processing_level attribute:
//   1.0  every retrieval of the day, with the calibration the day was
//        processed with, and the cloud-screening flags of every row
//   1.5  the rows that passed the cloud screening (flags 0)
//   2.0  1.5 of a day reprocessed (varomet-reprocess) with a calibration
//        interpolated between two agreeing accepted calibrations that
//        bracket it, which the calibration monitor does not find off
//        (monitor/monitor_series.h); any other day stays at 1.5
// The level of a reprocessed day comes from the daily calibration record of
// the folder (calibration_history/daily_calibration_file.h).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calibration_history/daily_calibration_file.h"
#include "monitor/monitor_series.h"

namespace levels {

enum class DataLevel { L10, L15, L20 };

// "1.0", "1.5", "2.0".
std::string LevelNumber(DataLevel level);

// From "1.0", "1.5", "2.0" (also "1", "2"); nullopt otherwise.
std::optional<DataLevel> ParseLevel(std::string_view text);

// What a file of the level holds, for the processing_level attribute.
std::string LevelDescription(DataLevel level);

// What a day's products are written as.
struct DayLevel {
    DataLevel level = DataLevel::L10;
    std::string calibration;  // how the day was calibrated, empty when the folder holds no record of it
    std::vector<std::string> calibrationFiles;  // the calibration files it used, each once, in record order
    std::string monitor;          // the calibration monitor's text of the day (MonitorText), empty without one
    std::string calibrationNote;  // the monitor's finding (CalibrationNote), empty when it finds nothing
};

// The level a day reaches when level is asked for: 2.0 only when every
// record of the date says the day was interpolated, else 1.5.
DayLevel LevelOfDay(DataLevel asked, const std::string& date,
                    const std::vector<calibration_history::DayRecord>& records);

// The calibration monitor's day put into the day's level and calibration
// uncertainty: its text and note; a day it finds off (or cannot place)
// drops from 2.0 to 1.5; where the declared uncertainty does not cover its
// estimate, each channel's uncertainty u becomes sqrt(u^2 + e^2), e the
// largest estimate (a channel's error spreads over every wavelength of the
// retrieval's aerosol fit, so every channel takes it).
void ApplyMonitor(DayLevel& level, std::vector<double>& calibrationUncertainty, const monitor::MonitorDay& day,
                  double declared);

}  // namespace levels
