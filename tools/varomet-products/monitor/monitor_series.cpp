/*
 * Smooths the daily estimates over neighbouring clear days and decides which days are off
 * calibration. MonitorSeries sorts the inputs, splits them by calibration text, and runs two
 * passes on each group: seriesOfOneCalibration for the running estimates and their decisions, then
 * findSteps for jumps in the own estimates. Both write into a days vector that shares its indices
 * with the inputs, and unplaced days are merged into the off flag only after both are done.
 * MonitorText and CalibrationNote then word the outcome.
 */
#include "monitor/monitor_series.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <fmt/format.h>

#include "outputs/column_catalogue.h"

namespace monitor {

namespace {

constexpr double kMedianEfficiency = 1.2533;  // sqrt(pi / 2)

// Takes a copy to sort and needs at least one value; runningOf handles the empty case before
// calling it.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t h = v.size() / 2;
    return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

// The running estimate from the clear days' estimates.
DayEstimate runningOf(const std::vector<const DayEstimate*>& days) {
    DayEstimate out;
    out.rows = days.size();
    for (std::size_t w = 0; w < kWavelengths; ++w) {
        std::vector<double> values;
        double sumSquares = 0;
        // Days without a value at this wavelength are skipped, so n below can be smaller than
        // out.rows.
        for (const auto* d : days)
            if (std::isfinite(d->change[w])) {
                values.push_back(d->change[w]);
                sumSquares += d->uncertainty[w] * d->uncertainty[w];
            }
        if (values.empty()) {
            out.change[w] = out.uncertainty[w] = NAN;
            continue;
        }
        const double n = static_cast<double>(values.size());
        out.change[w] = median(values);
        // Seven days with an uncertainty of 0.002 each give 1.2533 * 0.002 / sqrt(7), about
        // 0.00095.
        out.uncertainty[w] = kMedianEfficiency * std::sqrt(sumSquares / n) / std::sqrt(n);
    }
    return out;
}

// Without a running estimate the flags keep their defaults, so the day counts as neither off nor
// beyond declared. Otherwise a single wavelength is enough to set either flag.
void decide(MonitorDay& day, double declared) {
    if (!day.running) return;
    for (std::size_t w = 0; w < kWavelengths; ++w) {
        const double e = day.running->change[w], u = day.running->uncertainty[w];
        if (!std::isfinite(e)) continue;
        // Taken over every finite wavelength, including those whose estimate passes neither test
        // below.
        day.largest = std::max(day.largest, std::abs(e));
        // The second condition holds back noisy estimates: 0.005 with u = 0.003 is over the limit
        // but under 2 u, so it does not set the flag.
        if (std::abs(e) > kMonitorLimit && std::abs(e) > 2 * u) day.off = true;
        // With e = 0.005, u = 0.001 and declared = 0.002, twice the combined uncertainty is
        // 0.0045, so the day is marked.
        if (std::abs(e) > 2 * std::hypot(u, declared)) day.beyondDeclared = true;
    }
}

// The days of one calibration, in date order (indices into days).
void seriesOfOneCalibration(std::vector<MonitorDay>& days, const std::vector<MonitorDayInput>& inputs,
                            const std::vector<std::size_t>& members) {
    std::vector<std::size_t> clear;  // positions in members of the clear days
    for (std::size_t p = 0; p < members.size(); ++p)
        if (inputs[members[p]].estimate) clear.push_back(p);
    for (std::size_t p = 0; p < members.size(); ++p) {
        // clear is in ascending order because it was filled in date order, which the binary search
        // relies on.
        const auto at = std::lower_bound(clear.begin(), clear.end(), p);
        const std::size_t next = static_cast<std::size_t>(at - clear.begin());  // first clear at or after p
        const bool own = at != clear.end() && *at == p;
        // The window is counted in clear days, however far apart their dates are. With ten clear
        // days and next = 4, a clear day takes positions 1 to 7, seven in all, while a day without
        // an estimate takes 1 to 6. At the ends of the series the window just gets shorter.
        const std::size_t from = next >= kNeighbours ? next - kNeighbours : 0;
        const std::size_t to = std::min(clear.size(), next + kNeighbours + (own ? 1 : 0));
        std::vector<const DayEstimate*> window;
        for (std::size_t c = from; c < to; ++c) window.push_back(&*inputs[members[clear[c]]].estimate);
        MonitorDay& day = days[members[p]];
        if (!window.empty()) day.running = runningOf(window);
        decide(day, inputs[members[p]].declared);
    }
    // Unplaced days and the changes, from the clear days' decisions.
    std::optional<std::size_t> lastClear;
    // A second loop is needed because each comparison uses the finished decision of two clear
    // days. Days without an estimate are passed over here and only marked from outside.
    for (std::size_t p = 0; p < members.size(); ++p) {
        MonitorDay& day = days[members[p]];
        if (!inputs[members[p]].estimate) continue;
        if (lastClear) {
            const MonitorDay& before = days[members[*lastClear]];
            // A switch in either direction leaves the days between unplaced, but only the one from
            // within to off gets a text.
            if (day.off != before.off) {
                for (std::size_t q = *lastClear + 1; q < p; ++q) days[members[q]].unplaced = true;
                if (day.off)
                    day.change = fmt::format(
                        "a change of the calibration between {} (the last clear day within {:.1f} %) and {}",
                        before.date, kMonitorLimit * 100, day.date);
            }
        } else if (day.off) {
            // No earlier clear day exists to bound the change, so the text names only this one.
            day.change = fmt::format("the calibration is off from the first clear day of its series, {}", day.date);
        }
        // Moves on for every clear day, so comparisons are between adjacent clear days.
        lastClear = p;
    }
}

// The step at clear position c of a series: the mean of the own estimates
// of that day and the next kNeighbours - 1 clear days less that of the
// kNeighbours clear days before, at 500 nm (0 where either side lacks
// days). The means peak on the step itself (a median would stay flat over
// the days around it).
double stepAt(const std::vector<const DayEstimate*>& clear, std::size_t c) {
    // Both sides need their full kNeighbours days, so the first three and last two clear positions
    // give 0.
    if (c < kNeighbours || c + kNeighbours > clear.size()) return 0;
    double before = 0, after = 0;
    for (std::size_t i = c - kNeighbours; i < c; ++i) before += clear[i]->change[kMonitor500];
    for (std::size_t i = c; i < c + kNeighbours; ++i) after += clear[i]->change[kMonitor500];
    // If the estimates go from 0 to 0.006 at c, the step is 0.006 there but only 0.004 one
    // position to either side, which lets findSteps locate it.
    const double step = (after - before) / static_cast<double>(kNeighbours);
    return std::isfinite(step) ? step : 0;
}

// Steps: where the clear days after a day differ from those before by more
// than the limit, at the largest such difference of its neighbourhood; the
// days between the two clear days around it cannot be placed.
void findSteps(std::vector<MonitorDay>& days, const std::vector<MonitorDayInput>& inputs,
               const std::vector<std::size_t>& members) {
    // Maps an index in clear back to a position in members; the two vectors grow together.
    std::vector<std::size_t> positions;
    std::vector<const DayEstimate*> clear;
    for (std::size_t p = 0; p < members.size(); ++p)
        if (inputs[members[p]].estimate) {
            positions.push_back(p);
            clear.push_back(&*inputs[members[p]].estimate);
        }
    // Starts at 1 because the text and the unplaced range need a clear day before this one.
    for (std::size_t c = 1; c < clear.size(); ++c) {
        const double step = stepAt(clear, c);
        // Keeps only a local maximum of the step size. The strict and non-strict comparisons
        // settle ties: of two equal neighbours the later one is named, so one step is not reported
        // twice.
        if (std::abs(step) <= kMonitorLimit || std::abs(step) < std::abs(stepAt(clear, c - 1)) ||
            std::abs(step) <= std::abs(stepAt(clear, c + 1)))
            continue;
        MonitorDay& day = days[members[positions[c]]];
        const MonitorDay& before = days[members[positions[c - 1]]];
        // Replaces any text seriesOfOneCalibration left on this day, since this pass runs second.
        day.change = fmt::format("a step of {:+.2f} % in the calibration between {} and {}", step * 100, before.date,
                                 day.date);
        // Covers only days strictly between two adjacent clear days, so a day with its own
        // estimate is never marked.
        for (std::size_t q = positions[c - 1] + 1; q < positions[c]; ++q) days[members[q]].unplaced = true;
    }
}

}  // namespace

std::vector<MonitorDay> MonitorSeries(std::vector<MonitorDayInput> inputs) {
    // Dates written as YYYY-MM-DD sort chronologically as plain text. The stable sort keeps the
    // input order within a date.
    std::stable_sort(inputs.begin(), inputs.end(), [](const auto& a, const auto& b) { return a.date < b.date; });
    std::vector<MonitorDay> days(inputs.size());
    std::map<std::string, std::vector<std::size_t>> byCalibration;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        days[i].date = inputs[i].date;
        days[i].own = inputs[i].estimate;
        // Indices are added in ascending order, so each group is already in date order. Days of
        // one calibration form one series even if another calibration lies between them.
        byCalibration[inputs[i].calibration].push_back(i);
    }
    for (const auto& [calibration, members] : byCalibration) {
        seriesOfOneCalibration(days, inputs, members);
        findSteps(days, inputs, members);
    }
    // Has to follow both passes, as each of them can mark days unplaced.
    for (auto& day : days) day.off = day.off || day.unplaced;
    return days;
}

std::string MonitorText(const MonitorDay& day) {
    if (!day.running) return "";
    const auto& r = *day.running;
    std::string text = fmt::format(
        "calibration monitor, factor implied by the clear days relative to the factor used, at 500 nm: "
        "{:+.2f} % +- {:.2f} % over {} clear days",
        r.change[kMonitor500] * 100, r.uncertainty[kMonitor500] * 100, r.rows);
    if (day.own)
        text += fmt::format("; this day {:+.2f} % +- {:.2f} % from {} clear rows", day.own->change[kMonitor500] * 100,
                            day.own->uncertainty[kMonitor500] * 100, day.own->rows);
    // An unplaced day is also off, so testing off first would hide the more specific reason.
    if (day.unplaced) text += "; a change lies between the clear days around this day";
    else if (day.off) text += fmt::format("; beyond the monitor's limit of {:.1f} %", kMonitorLimit * 100);
    return text;
}

std::string CalibrationNote(const MonitorDay& day, double declared) {
    std::string note;
    if (day.off)
        note = day.unplaced ? "the calibration monitor places a change of the calibration near this day: not level 2.0"
                            : fmt::format("the calibration monitor finds the calibration off by up to {:.2f} %, beyond "
                                          "its limit of {:.1f} %: not level 2.0 until a calibration or an event is "
                                          "declared",
                                          day.largest * 100, kMonitorLimit * 100);
    // Independent of off: a day can get this part alone, or both parts joined by a semicolon.
    if (day.beyondDeclared) {
        if (!note.empty()) note += "; ";
        note += fmt::format("the monitor's estimate ({:.2f} %) exceeds twice the declared calibration uncertainty "
                            "({:.2f} %): the calibration uncertainty of every channel is raised by it in quadrature",
                            day.largest * 100, declared * 100);
    }
    return note;
}

}  // namespace monitor
