// The calibration of one day from a station's dated calibrations.
//
// In force: the latest calibration dated on or before the day, accepted or
// provisional. Interpolated: where an accepted calibration dated on or
// before the day (t1, factors f1) and an accepted one dated after it (t2,
// f2) bracket the day d, each factor is linear in time between them,
//   f(d) = f1 + (f2 - f1) w,   w = (d - t1) / (t2 - t1),
// as aerosol networks interpolate between an instrument's pre- and
// post-deployment calibrations (Holben et al. 1998, Remote Sens. Environ.
// 66, 1-16; Giles et al. 2019, Atmos. Meas. Tech. 12, 169-209). The
// interpolation is used, and the day may reach level 2.0, only when the two
// agree: |f2 / f1 - 1| <= kAgreementLimit in every channel. Otherwise the
// day keeps the calibration in force.
//
// Relative standard uncertainty of an interpolated factor (u1, u2 those of
// the two calibrations, taken as independent; D = f2 / f1 - 1):
//   u^2 = ((1 - w) u1)^2 + (w u2)^2 + (2 w (1 - w) |D| / sqrt(3))^2
// The last term is the interpolation's own: the true path between the two
// calibrations need not be straight; its standard deviation is taken as
// zero at the two calibrations and, mid-way, that of a value spread evenly
// over the whole change, |D| / sqrt(12) (own choice).
// Of a factor in force without a bracket: its calibration's uncertainty
// and the drift it may have taken since, added in quadrature:
//   u^2 = u1^2 + (kAssumedDriftPerYear * years since t1)^2
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "calibration_history/calibration_index.h"

namespace calibration_history {

// Largest relative change between two bracketing accepted calibrations, in
// any channel, for which the interpolation between them is trusted (own
// choice): interference filters of sun photometers typically lose up to a
// few percent a year; a larger change points to a damaged or cleaned
// instrument or a wrong calibration, which a straight line in time does not
// describe. Mid-way, a 3 % change costs the interpolation an uncertainty
// of 0.9 % (|D| / sqrt(12)).
inline constexpr double kAgreementLimit = 0.03;

// Relative drift per year a factor in force is assumed to have taken when
// no later accepted calibration tells (own choice: the order of the
// interference-filter ageing that Langley histories of field instruments
// show, a few percent a year).
inline constexpr double kAssumedDriftPerYear = 0.02;

enum class Basis {
    None,          // no calibration dated on or before the day
    InForce,       // the calibration in force, no bracket of accepted calibrations
    Disagreeing,   // in force: a bracket exists but its calibrations differ beyond kAgreementLimit
    Interpolated,  // between two agreeing accepted calibrations: level 2.0 possible
};

struct DayCalibration {
    Basis basis = Basis::None;
    std::optional<std::size_t> inForce;          // index of the calibration in force
    std::optional<std::size_t> before, after;    // the bracketing accepted calibrations
    double weight = 0;                           // w of the interpolation (0 when not interpolated)
    double largestChange = 0;                    // max |f2 / f1 - 1| of the bracket (0 without one)
    records::Calibration calibration;            // what the day is processed with
    std::vector<double> uncertainty;             // relative standard uncertainty per channel
};

// The day's calibration from the history (in date order, as ParseIndex
// returns it).
DayCalibration CalibrationOfDay(const std::vector<DatedCalibration>& history, DayNumber day);

// "interpolated", "in force", "in force (the bracketing calibrations differ by 3.4 %)", "none".
std::string BasisText(const DayCalibration& day);

}  // namespace calibration_history
