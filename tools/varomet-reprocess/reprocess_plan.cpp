/*
 * Orders the archive's days, cuts them into groups of equal calibration and turns a planned file
 * into its record line. GroupByCalibration sorts the caller's vector in place and its groups hold
 * indices into it, so reordering the vector afterwards breaks them. RecordOf copies the merge
 * counts, so it belongs after the day's merge.
 */
#include "reprocess_plan.h"

#include <algorithm>
#include <chrono>

#include "calibration_history/calibration_json.h"

namespace reprocess {

calibration_history::DayNumber DayOf(const records::DateTime& t) {
    const std::chrono::year_month_day ymd{std::chrono::year(static_cast<int>(t.Year())),
                                          std::chrono::month(static_cast<unsigned>(t.Month())),
                                          std::chrono::day(static_cast<unsigned>(t.Day()))};
    return std::chrono::sys_days(ymd).time_since_epoch().count();
}

std::vector<Group> GroupByCalibration(std::vector<PlannedFile>& files) {
    std::stable_sort(files.begin(), files.end(), [](const PlannedFile& a, const PlannedFile& b) {
        return a.day != b.day ? a.day < b.day : a.name < b.name;
    });
    std::vector<Group> groups;
    std::string last;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Calibrations are compared as JSON text, and only with the preceding file's: days with A,
        // A, B, A make three groups, not two.
        const std::string json = calibration_history::CalibrationJson(files[i].calibration.calibration);
        if (groups.empty() || json != last) groups.push_back({{}, files[i].calibration.calibration});
        groups.back().files.push_back(i);
        last = json;
    }
    return groups;
}

calibration_history::DayRecord RecordOf(const PlannedFile& planned,
                                        const std::vector<calibration_history::DatedCalibration>& history) {
    const auto& c = planned.calibration;
    calibration_history::DayRecord r;
    r.date = calibration_history::DayText(planned.day);
    r.rawFile = planned.name;
    r.rows = planned.rows;
    r.repeated = planned.repeated;
    r.conflicting = planned.conflicting;
    if (c.inForce && *c.inForce < history.size()) r.calibration = history[*c.inForce].file;
    // A pair of calibrations replaces the one in force set above; before and after must both hold
    // valid indices here.
    if (c.basis == calibration_history::Basis::Interpolated || c.basis == calibration_history::Basis::Disagreeing) {
        r.calibration = history[*c.before].file;
        r.after = history[*c.after].file;
        r.weight = c.weight;
    }
    r.basis = calibration_history::BasisText(c);
    // A disagreeing pair keeps its two files and weight but is not level 2.
    r.level2 = c.basis == calibration_history::Basis::Interpolated;
    r.factors = c.calibration.CalibrationFactors;
    r.uncertainty = c.uncertainty;
    return r;
}

}  // namespace reprocess
