// The calibration monitor of a station's days: each daily summary read for
// its clear rows' estimate (day_estimate.h), the days of one calibration
// taken as one series (monitor_series.h), the declared uncertainty of each
// day from the daily calibration record (or the run's own).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "calibration_history/daily_calibration_file.h"
#include "monitor/monitor_series.h"

namespace monitor {

struct StationMonitor {
    std::vector<MonitorDay> days;          // date order
    std::map<std::string, std::size_t> byDate;  // date to its day
    std::map<std::string, double> declared;     // date to its declared uncertainty (largest channel)
};

// summaries: the daily summary files (<date>_... names); records: the daily
// calibration record (may be empty); runCalibration: the run's calibration
// uncertainty per channel (empty: kDefaultCalibrationUncertainty). A
// summary that cannot be read gives its day no estimate (the day's own
// products name the failure).
StationMonitor MonitorStation(const std::vector<std::filesystem::path>& summaries,
                              const std::vector<calibration_history::DayRecord>& records,
                              const std::vector<double>& runCalibration);

}  // namespace monitor
