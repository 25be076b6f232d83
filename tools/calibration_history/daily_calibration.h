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
// Between two that disagree, E = max(0, |D| - max(r (t2 - t1), kAgreementLimit))
// is the part of the change that neither the station's drift at its rate r
// nor the agreement rule explains; taken as a step on a day spread evenly
// over the bracket, the interpolation misses it by E w on the days before
// the step and E (1 - w) after, a variance of
//   E^2 w (1 - w),
// added to u^2 above: no cliff at the limit (E grows from 0 beyond it) and
// an uncertainty that grows with the disagreement and with the time from
// each calibration.
// Of a factor in force without a bracket: its calibration's uncertainty
// and the drift it may have taken since, added in quadrature:
//   u^2 = u1^2 + (r * years since t1)^2
// (years to t1 for a following calibration), plus kUnknownEventStep^2 when
// an event lies between. r is the station's own drift rate
// (DriftRatePerYear) where its history has one, else kAssumedDriftPerYear.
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

// Pairs of successive accepted calibrations of one period closer than this
// give no drift rate: a few days' change divided by a few days is noise
// (own choice).
inline constexpr double kMinDriftSpanDays = 60;

// Relative standard uncertainty of the step an instrument event may have
// caused, when no calibration after it tells (own choice): window cleanings
// and filter changes of sun photometers move the factors by up to a few
// percent; 2 % as one standard uncertainty covers a 4 % step at 2 sigma.
inline constexpr double kUnknownEventStep = 0.02;

enum class Basis {
    None,          // no calibration dated on or before the day
    InForce,       // the calibration in force, no bracket of accepted calibrations
    Disagreeing,   // in force: a bracket exists but its calibrations differ beyond kAgreementLimit
    Interpolated,  // between two agreeing accepted calibrations: level 2.0 possible
    Following,     // after an event, before its period's first calibration: that calibration
    AcrossEvent,   // after an event, no calibration since: the last one before it
};

struct DayCalibration {
    Basis basis = Basis::None;
    std::optional<std::size_t> inForce;          // index of the calibration in force
    std::optional<std::size_t> before, after;    // the bracketing accepted calibrations
    double weight = 0;                           // w of the interpolation (0 when not interpolated)
    double largestChange = 0;                    // max |f2 / f1 - 1| of the bracket (0 without one)
    std::optional<DayNumber> event;              // the event that begins the day's period
    records::Calibration calibration;            // what the day is processed with
    std::vector<double> uncertainty;             // relative standard uncertainty per channel
};

// The day's calibration from the history (in date order, as ParseIndex
// returns it).
DayCalibration CalibrationOfDay(const std::vector<DatedCalibration>& history, DayNumber day);

// The station's own drift rate (relative per year): the largest
// |f2 / f1 - 1| / years over the channels and the pairs of successive
// accepted calibrations of one period that agree (kAgreementLimit) and lie
// at least kMinDriftSpanDays apart, leaving out the pair (skipBefore,
// skipAfter), whose own change is what the rate is to judge; nullopt
// without such a pair.
std::optional<double> DriftRatePerYear(const std::vector<DatedCalibration>& history,
                                       std::optional<std::size_t> skipBefore = std::nullopt,
                                       std::optional<std::size_t> skipAfter = std::nullopt);

// "interpolated", "in force", "interpolated (the bracketing calibrations
// differ by 3.40 %): level 1.5", "following (after the event of
// 2021-07-01)", "in force across the event of 2021-07-01", "none".
std::string BasisText(const DayCalibration& day);

}  // namespace calibration_history
