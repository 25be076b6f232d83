// The calibration monitor over a station's days: each day's estimate
// (day_estimate.h) smoothed over its clear neighbours, the days whose
// calibration the monitor finds off, and the changes it names.
//
// A day's running estimate is the median, wavelength by wavelength, of the
// estimates of the kNeighbours clear days before it, itself (when clear) and
// the kNeighbours after it, among the days processed with the same
// calibration (a new calibration resets what the estimates are relative
// to). A median of seven clear days lets neither one odd day nor a step on
// its last day move it, and moves within four clear days of a step.
// Its standard uncertainty: the root mean square of the days' own, divided
// by the square root of their number, times 1.2533 (the median's
// efficiency against the mean for normal errors).
//
// Decisions, for a day whose running estimate at some wavelength is e with
// uncertainty u, the declared calibration uncertainty of the day being d:
//   off the calibration: |e| > kMonitorLimit and |e| > 2 u: the day is kept
//     out of level 2.0 until a calibration or an event is declared and the
//     days are processed again (the estimates are then relative to the new
//     calibration);
//   beyond its declared uncertainty: |e| > 2 sqrt(u^2 + d^2): the products
//     say so, and the day's calibration uncertainty is raised to
//     sqrt(d_k^2 + e_max^2) in every channel k (e_max the largest |e|);
//   unplaced: a day without own estimate whose nearest clear days before
//     and after (same calibration) disagree on "off": the change lies
//     between them and the day cannot be placed; out of level 2.0.
// A change: the first clear day found off after one that is not names the
// interval in which the change (a step, or a drift faster than the history
// assumed) happened. A step: where the mean of the own estimates of a
// clear day and the next two differs from that of the three clear days
// before by more than kMonitorLimit (at its largest in the neighbourhood),
// the step is named between that day and the clear day before it, and the
// days between those two are unplaced (a step inside an interpolation
// leaves the days on both sides off, so the change from within to off does
// not show it).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "monitor/day_estimate.h"

namespace monitor {

inline constexpr std::size_t kNeighbours = 3;
// The largest calibration error a level-2.0 day may carry, relative (own
// choice): 0.4 % in the factor is 0.004 in AOD at air mass 1, under half the
// 0.01 that the aerosol networks state for field instruments (Eck et al.
// 1999, J. Geophys. Res. 104, 31333).
inline constexpr double kMonitorLimit = 0.004;

struct MonitorDayInput {
    std::string date;         // YYYY-MM-DD
    std::string calibration;  // how the day was calibrated (the days of one text are one series)
    double declared = 0;      // the day's declared relative calibration uncertainty (largest channel)
    std::optional<DayEstimate> estimate;
};

enum class Check { NoEstimate, Within, Off, BeyondDeclared, Unplaced };

struct MonitorDay {
    std::string date;
    std::optional<DayEstimate> own;      // the day's own estimate
    std::optional<DayEstimate> running;  // the running estimate (rows: the clear days it took)
    bool off = false;                    // kept out of level 2.0
    bool beyondDeclared = false;         // the declared uncertainty does not cover the estimate
    bool unplaced = false;
    double largest = 0;                  // max |e| of the running estimate
    std::string change;                  // a change named on this day (its first clear day off), else empty
};

// The days in date order (input order within a date is kept).
std::vector<MonitorDay> MonitorSeries(std::vector<MonitorDayInput> days);

// The attribute text of a day's products: the running and own estimates at
// 500 nm and what they decided; empty without any estimate.
std::string MonitorText(const MonitorDay& day);

// The note of a day whose calibration the monitor finds off or beyond its
// declared uncertainty; empty otherwise.
std::string CalibrationNote(const MonitorDay& day, double declared);

}  // namespace monitor
