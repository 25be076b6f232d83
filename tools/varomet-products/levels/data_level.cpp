/*
 * Turns data levels into text and back, and settles the level, calibration text and uncertainty a
 * day's products carry. LevelOfDay starts from the level asked for and the day's calibration
 * records; ApplyMonitor then adjusts that result, so it has to run second. Neither raises a level:
 * the one change they make is from 2.0 to 1.5.
 */
#include "levels/data_level.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "calibration_history/calibration_index.h"

namespace levels {

namespace {

constexpr std::size_t kChannelsAtMost = 64;  // more than any instrument's channels

}  // namespace

std::string LevelNumber(DataLevel level) {
    switch (level) {
        case DataLevel::L10: return "1.0";
        case DataLevel::L15: return "1.5";
        case DataLevel::L20: return "2.0";
    }
    return "1.0";
}

// The texts are compared exactly, so 2.00 or a 1.5 with a trailing space is refused.
std::optional<DataLevel> ParseLevel(std::string_view text) {
    if (text == "1.0" || text == "1") return DataLevel::L10;
    if (text == "1.5") return DataLevel::L15;
    if (text == "2.0" || text == "2") return DataLevel::L20;
    return std::nullopt;
}

std::string LevelDescription(DataLevel level) {
    switch (level) {
        case DataLevel::L10:
            return "Level 1.0: every quillon retrieval of the day, with the calibration the day was processed with, "
                   "and cloud-screening flags";
        case DataLevel::L15: return "Level 1.5: the cloud-screened rows (quality flags 0) of level 1.0";
        case DataLevel::L20:
            return "Level 2.0: the cloud-screened rows of a day reprocessed with a calibration interpolated linearly "
                   "in time between two agreeing accepted calibrations that bracket it";
    }
    return "";
}

void ApplyMonitor(DayLevel& level, std::vector<double>& calibrationUncertainty, const monitor::MonitorDay& day,
                  double declared) {
    level.monitor = monitor::MonitorText(day);
    level.calibrationNote = monitor::CalibrationNote(day, declared);
    if (day.off && level.level == DataLevel::L20) level.level = DataLevel::L15;
    if (!day.beyondDeclared) return;
    // The budget takes the default for channels the list does not reach.
    if (calibrationUncertainty.empty())
        calibrationUncertainty.assign(kChannelsAtMost, calibration_history::kDefaultCalibrationUncertainty);
    // Adds in quadrature: 0.01 with a largest estimate of 0.02 becomes about 0.0224. The list is
    // changed in place, so a second call for the same day would add the estimate again.
    for (double& u : calibrationUncertainty) u = std::hypot(u, day.largest);
}

DayLevel LevelOfDay(DataLevel asked, const std::string& date,
                    const std::vector<calibration_history::DayRecord>& records) {
    DayLevel out;
    out.level = asked;
    bool any = false, all = true;
    for (const auto& r : records) {
        if (r.date != date) continue;
        any = true;
        all = all && r.level2;
        if (!out.calibration.empty()) out.calibration += "; ";
        // An empty after means one calibration was used alone; otherwise the text names both and
        // the weight of the later, 0.25 printing as 0.250000.
        out.calibration += r.after.empty()
                               ? fmt::format("{}: {} ({})", r.rawFile, r.calibration, r.basis)
                               : fmt::format("{}: interpolated between {} and {} (weight {:.6f} of the later)",
                                             r.rawFile, r.calibration, r.after, r.weight);
        for (const std::string* file : {&r.calibration, &r.after})
            if (!file->empty() && std::find(out.calibrationFiles.begin(), out.calibrationFiles.end(), *file) ==
                                      out.calibrationFiles.end())
                out.calibrationFiles.push_back(*file);
    }
    // The test of any is needed because all stays true when no record matches the date; without it
    // a day with no record would keep 2.0.
    if (asked == DataLevel::L20 && !(any && all)) out.level = DataLevel::L15;
    return out;
}

}  // namespace levels
