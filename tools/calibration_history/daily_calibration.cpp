/*
 * Works out a day's calibration on indices into the date-ordered history. CalibrationOfDay
 * confines the search to the stretch between two events, finds the calibration in force and the
 * accepted pair around the day, and fills the result from the one in force. Given a pair,
 * interpolate then overwrites date, factors and uncertainties, so it has to run second.
 * DriftRatePerYear serves both steps: it ages a lone calibration and tells how much of a
 * disagreeing pair's change is ordinary drift.
 */
#include "calibration_history/daily_calibration.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>

namespace calibration_history {

namespace {

constexpr double kDaysPerYear = 365.25;  // Julian year

// The entries of the day's period: from the last event on or before the day
// (or the start) up to the next event after it (or the end).
struct Period {
    // Half-open range of history indices; it is empty when nothing follows the event.
    std::size_t first = 0, end = 0;
    std::optional<std::size_t> event;  // the event that begins it
};

// Relies on date order, with an event ahead of a calibration of the same date. With events at
// indices 2 and 5 and a day between them, the period is [3, 5).
Period periodOf(const std::vector<DatedCalibration>& history, DayNumber day) {
    Period p{0, history.size(), std::nullopt};
    for (std::size_t i = 0; i < history.size(); ++i) {
        if (!history[i].event) continue;
        if (history[i].day <= day) {
            p.first = i + 1;
            p.event = i;
        } else {
            p.end = i;
            break;
        }
    }
    return p;
}

// The change is relative to a, so swapping the arguments gives a slightly different number: 200 to
// 206 is 0.03, 206 to 200 is 0.0291.
double largestChange(const DatedCalibration& a, const DatedCalibration& b) {
    const auto& f1 = a.calibration.CalibrationFactors;
    const auto& f2 = b.calibration.CalibrationFactors;
    double change = 0;
    for (std::size_t k = 0; k < f1.size() && k < f2.size(); ++k) change = std::max(change, std::abs(f2[k] / f1[k] - 1));
    return change;
}

records::DateTime dateOf(DayNumber day) {
    const std::chrono::year_month_day ymd{std::chrono::sys_days(std::chrono::days(day))};
    return records::DateTime::FromFields(static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                                         static_cast<unsigned>(ymd.day()), 0, 0, 0);
}

// A calibration used without a bracket, years from (or to) the day: its
// uncertainty and the drift of those years, and an event's unknown step.
void useAlone(DayCalibration& out, const DatedCalibration& c, double years, double rate, bool acrossEvent) {
    out.calibration = c.calibration;
    out.uncertainty.clear();
    // With u = 1 %, a rate of 2 % a year and half a year, the result is hypot(1, 1) = 1.41 %;
    // across an event it is hypot(1.41, 2) = 2.45 %.
    for (double u : c.uncertainty) {
        const double drifted = std::hypot(u, rate * years);
        out.uncertainty.push_back(acrossEvent ? std::hypot(drifted, kUnknownEventStep) : drifted);
    }
}

// Between the bracket's two accepted calibrations a and b, at w: the factors
// on the line between them, dated the day; everything else from the
// calibration in force (set already). unexplained: E of the header (0 for an
// agreeing bracket).
void interpolate(DayCalibration& out, const DatedCalibration& a, const DatedCalibration& b, DayNumber day,
                 double unexplained) {
    // The caller guarantees a.day <= day < b.day, so the divisor is positive and w lies in [0, 1).
    // Day 25 of a 100-day bracket gives w = 0.25, which takes factors 200 and 204 to 201.
    const double w = static_cast<double>(day - a.day) / static_cast<double>(b.day - a.day);
    out.weight = w;
    out.calibration.Date = dateOf(day);
    out.uncertainty.clear();
    const auto& f1 = a.calibration.CalibrationFactors;
    const auto& f2 = b.calibration.CalibrationFactors;
    const double step = unexplained * unexplained * (w * (1 - w));
    for (std::size_t k = 0; k < f1.size(); ++k) {
        out.calibration.CalibrationFactors[k] = f1[k] + (f2[k] - f1[k]) * w;
        const double change = std::abs(f2[k] / f1[k] - 1);
        const double shape = 2 * w * (1 - w) * change / std::sqrt(3.0);
        const double u2 = std::pow((1 - w) * a.uncertainty[k], 2) + std::pow(w * b.uncertainty[k], 2) + shape * shape;
        out.uncertainty.push_back(std::sqrt(step > 0 ? u2 + step : u2));
    }
}

}  // namespace

std::optional<double> DriftRatePerYear(const std::vector<DatedCalibration>& history,
                                       std::optional<std::size_t> skipBefore, std::optional<std::size_t> skipAfter) {
    std::optional<double> rate;
    std::optional<std::size_t> last;  // the last accepted calibration of the current period
    for (std::size_t i = 0; i < history.size(); ++i) {
        // Forgetting the last calibration here keeps a pair from spanning an event, whose step
        // would pass for drift.
        if (history[i].event) last.reset();
        if (history[i].event || !history[i].accepted) continue;
        // Without skip arguments the comparison of i with an empty optional is false, so no pair
        // is left out.
        if (last && !(last == skipBefore && i == skipAfter)) {
            const double days = static_cast<double>(history[i].day - history[*last].day);
            const double change = largestChange(history[*last], history[i]);
            // A change of 1 % over half a year counts as 2 % a year. An unchanged pair yields a
            // rate of 0, which differs from nullopt: callers then do not fall back to the assumed
            // drift.
            if (days >= kMinDriftSpanDays && change <= kAgreementLimit)
                rate = std::max(rate.value_or(0.0), change / (days / kDaysPerYear));
        }
        // Advances even when the pair gave no rate, so the next pair starts from the nearest
        // accepted calibration.
        last = i;
    }
    return rate;
}

DayCalibration CalibrationOfDay(const std::vector<DatedCalibration>& history, DayNumber day) {
    DayCalibration out;
    const Period period = periodOf(history, day);
    std::optional<std::size_t> firstOfPeriod;
    for (std::size_t i = period.first; i < period.end; ++i) {
        if (history[i].event) continue;
        if (!firstOfPeriod) firstOfPeriod = i;
        if (history[i].day <= day) {
            out.inForce = i;
            // A later provisional calibration moves inForce but not before, so the two may name
            // different entries.
            if (history[i].accepted) out.before = i;
        } else if (history[i].accepted && !out.after) {
            out.after = i;
        }
    }
    if (period.event) out.event = history[*period.event].day;
    const double rate = DriftRatePerYear(history).value_or(kAssumedDriftPerYear);
    if (!out.inForce) {
        if (!period.event) return out;
        // After an event: the period's first calibration, else the last before the event.
        std::optional<std::size_t> use = firstOfPeriod;
        // Each hit overwrites the previous one, which leaves the last calibration ahead of the
        // event; it runs only when the period holds no calibration at all.
        for (std::size_t i = 0; !use && i < *period.event; ++i)
            if (!history[i].event) out.inForce = i;
        if (use) out.inForce = use;
        if (!out.inForce) return out;
        out.basis = use ? Basis::Following : Basis::AcrossEvent;
        out.before.reset();
        // The scan may have found an accepted calibration later in the period; left set, it would
        // suggest a bracket that was not used.
        out.after.reset();
        const DatedCalibration& c = history[*out.inForce];
        useAlone(out, c, std::abs(static_cast<double>(day - c.day)) / kDaysPerYear, rate, !use);
        return out;
    }

    const DatedCalibration& current = history[*out.inForce];
    out.basis = Basis::InForce;
    // Also supplies the fields that interpolate leaves alone, such as the ADC and temperature
    // values.
    useAlone(out, current, static_cast<double>(day - current.day) / kDaysPerYear, rate, false);
    if (!out.before || !out.after) return out;

    const DatedCalibration& a = history[*out.before];
    const DatedCalibration& b = history[*out.after];
    out.largestChange = largestChange(a, b);
    double unexplained = 0;
    out.basis = Basis::Interpolated;
    if (out.largestChange > kAgreementLimit) {
        out.basis = Basis::Disagreeing;
        const double years = static_cast<double>(b.day - a.day) / kDaysPerYear;
        // The pair under judgement is left out, as its own change must not help to explain itself.
        const double ownRate = DriftRatePerYear(history, out.before, out.after).value_or(kAssumedDriftPerYear);
        // A 5 % change over one year at a rate of 2 % leaves 5 - max(2, 3) = 2 % unexplained;
        // mid-way that adds a standard uncertainty of 2 * sqrt(0.25) = 1 %.
        unexplained = std::max(0.0, out.largestChange - std::max(ownRate * years, kAgreementLimit));
    }
    interpolate(out, a, b, day, unexplained);
    return out;
}

std::string BasisText(const DayCalibration& day) {
    // Following and AcrossEvent arise only in a period begun by an event, so their texts have a
    // date to quote.
    const std::string event = day.event ? DayText(*day.event) : std::string();
    switch (day.basis) {
        case Basis::None: return "none";
        case Basis::InForce: return "in force";
        case Basis::Disagreeing:
            return fmt::format("interpolated (the bracketing calibrations differ by {:.2f} %): level 1.5",
                               day.largestChange * 100);
        case Basis::Interpolated: return "interpolated";
        case Basis::Following: return "following (after the event of " + event + ")";
        case Basis::AcrossEvent: return "in force across the event of " + event;
    }
    return "none";
}

}  // namespace calibration_history
