#include "levels/data_level.h"

#include <algorithm>

#include <fmt/format.h>

namespace levels {

std::string LevelNumber(DataLevel level) {
    switch (level) {
        case DataLevel::L10: return "1.0";
        case DataLevel::L15: return "1.5";
        case DataLevel::L20: return "2.0";
    }
    return "1.0";
}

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

DayLevel LevelOfDay(DataLevel asked, const std::string& date,
                    const std::vector<calibration_history::DayRecord>& records) {
    DayLevel out{asked, {}, {}};
    bool any = false, all = true;
    for (const auto& r : records) {
        if (r.date != date) continue;
        any = true;
        all = all && r.level2;
        if (!out.calibration.empty()) out.calibration += "; ";
        out.calibration += r.after.empty()
                               ? fmt::format("{}: {} ({})", r.rawFile, r.calibration, r.basis)
                               : fmt::format("{}: interpolated between {} and {} (weight {:.6f} of the later)",
                                             r.rawFile, r.calibration, r.after, r.weight);
        for (const std::string* file : {&r.calibration, &r.after})
            if (!file->empty() && std::find(out.calibrationFiles.begin(), out.calibrationFiles.end(), *file) ==
                                      out.calibrationFiles.end())
                out.calibrationFiles.push_back(*file);
    }
    if (asked == DataLevel::L20 && !(any && all)) out.level = DataLevel::L15;
    return out;
}

}  // namespace levels
