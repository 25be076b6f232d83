#include "calibration_history/daily_calibration.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>

namespace calibration_history {

namespace {

constexpr double kDaysPerYear = 365.25;  // Julian year

}  // namespace

DayCalibration CalibrationOfDay(const std::vector<DatedCalibration>& history, DayNumber day) {
    DayCalibration out;
    for (std::size_t i = 0; i < history.size(); ++i) {
        if (history[i].day <= day) {
            out.inForce = i;
            if (history[i].accepted) out.before = i;
        } else if (history[i].accepted && !out.after) {
            out.after = i;
        }
    }
    if (!out.inForce) return out;

    const DatedCalibration& current = history[*out.inForce];
    out.basis = Basis::InForce;
    out.calibration = current.calibration;
    const double age = static_cast<double>(day - current.day) / kDaysPerYear;
    for (double u : current.uncertainty) out.uncertainty.push_back(std::hypot(u, kAssumedDriftPerYear * age));
    if (!out.before || !out.after) return out;

    const DatedCalibration& a = history[*out.before];
    const DatedCalibration& b = history[*out.after];
    const auto& f1 = a.calibration.CalibrationFactors;
    const auto& f2 = b.calibration.CalibrationFactors;
    for (std::size_t k = 0; k < f1.size() && k < f2.size(); ++k)
        out.largestChange = std::max(out.largestChange, std::abs(f2[k] / f1[k] - 1));
    if (out.largestChange > kAgreementLimit) {
        out.basis = Basis::Disagreeing;
        return out;
    }

    const double w = static_cast<double>(day - a.day) / static_cast<double>(b.day - a.day);
    out.basis = Basis::Interpolated;
    out.weight = w;
    // Everything but the factors comes from the calibration in force, which
    // is the earlier of the bracket unless a provisional one lies between;
    // the interpolated calibration is dated the day itself.
    const std::chrono::year_month_day ymd{std::chrono::sys_days(std::chrono::days(day))};
    out.calibration.Date = records::DateTime::FromFields(static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                                                         static_cast<unsigned>(ymd.day()), 0, 0, 0);
    out.uncertainty.clear();
    for (std::size_t k = 0; k < f1.size(); ++k) {
        out.calibration.CalibrationFactors[k] = f1[k] + (f2[k] - f1[k]) * w;
        const double change = std::abs(f2[k] / f1[k] - 1);
        const double shape = 2 * w * (1 - w) * change / std::sqrt(3.0);
        out.uncertainty.push_back(
            std::sqrt(std::pow((1 - w) * a.uncertainty[k], 2) + std::pow(w * b.uncertainty[k], 2) + shape * shape));
    }
    return out;
}

std::string BasisText(const DayCalibration& day) {
    switch (day.basis) {
        case Basis::None: return "none";
        case Basis::InForce: return "in force";
        case Basis::Disagreeing:
            return fmt::format("in force (the bracketing calibrations differ by {:.2f} %)", day.largestChange * 100);
        case Basis::Interpolated: return "interpolated";
    }
    return "none";
}

}  // namespace calibration_history
