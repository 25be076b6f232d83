/*
 * Builds the monitoring result of one station. Each summary file becomes an input with its date,
 * its calibration key, its declared uncertainty and, where the file can be read, an estimate.
 * MonitorSeries turns these inputs into days, and the date index is then built from what it
 * returns.
 */
#include "monitor/station_monitor.h"

#include <algorithm>
#include <variant>

#include "calibration_history/calibration_index.h"
#include "reading/daily_summary.h"

namespace monitor {

namespace {

// The calibration files of a date's records: the days of one pair are one series.
std::string seriesKey(const std::vector<calibration_history::DayRecord>& records, const std::string& date) {
    // Each matching record adds "calibration|after;" in record order, so the same pairs in another
    // order give another key. A date without records gets an empty key.
    std::string key;
    for (const auto& r : records)
        if (r.date == date) key += r.calibration + "|" + r.after + ";";
    return key;
}

double largest(const std::vector<double>& u) {
    double out = 0;
    for (double v : u) out = std::max(out, v);
    return out;
}

}  // namespace

StationMonitor MonitorStation(const std::vector<std::filesystem::path>& summaries,
                              const std::vector<calibration_history::DayRecord>& records,
                              const std::vector<double>& runCalibration) {
    StationMonitor out;
    std::vector<MonitorDayInput> inputs;
    const double runDeclared =
        runCalibration.empty() ? calibration_history::kDefaultCalibrationUncertainty : largest(runCalibration);
    for (const auto& path : summaries) {
        const std::string name = path.filename().string();
        MonitorDayInput in;
        in.date = name.substr(0, name.find('_'));
        in.calibration = seriesKey(records, in.date);
        const auto u = calibration_history::CalibrationUncertaintyOfDay(records, in.date);
        // The day's own record wins over the run's value, and the largest channel stands for the
        // whole day.
        in.declared = u ? largest(*u) : runDeclared;
        out.declared[in.date] = in.declared;
        auto summary = reading::ReadDailySummary(path);
        if (auto* read = std::get_if<reading::DailySummary>(&summary)) in.estimate = EstimateDay(MonitorRows(*read));
        inputs.push_back(std::move(in));
    }
    out.days = MonitorSeries(std::move(inputs));
    // These are positions in days, so reordering that vector would make byDate wrong.
    for (std::size_t i = 0; i < out.days.size(); ++i) out.byDate[out.days[i].date] = i;
    return out;
}

}  // namespace monitor
