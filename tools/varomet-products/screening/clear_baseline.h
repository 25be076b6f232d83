// The clear sky a row of the direct instrument is judged against: the upper
// envelope of the clear rows' Angstrom exponents near it, the slant flat
// offset of a row against that exponent, and the one-row noise of a series.
// Pure functions over the day's rows.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "screening/cloud_screening.h"

namespace screening {

// A straight line in time through (hours, exponent) points, refitted
// kBaselineRefits times without the points more than kBaselineLowResidual
// below it (cloud only lowers the exponent, so the line settles on the clear
// upper envelope). Its value at hours 0; NaN without points. With the points
// all at one side of 0, or fewer than three, the line is flat (their upper
// envelope's mean): a slope is not extrapolated.
double UpperEnvelopeAt(std::vector<std::pair<double, double>> points, bool bothSides);

// The clear Angstrom exponent at time t from the anchors (clear rows, time
// order): the upper envelope of the anchors within kBaselineHalfWindowSeconds
// when at least kMinBaselineSideRows of them lie on each side of t. Otherwise
// t is inside a cloud episode (or near the day's end) and the window widens to
// the kMinBaselineRows nearest anchors before and after t: the clear sky on
// both sides of the episode, or on the one side the day has. NaN without
// anchors.
double ClearBaseline(const std::vector<ScreeningRow>& rows, const std::vector<std::size_t>& anchors, double t);

// The noise of one row of a series: the standard deviation that the median
// absolute second difference of rows a minute apart implies
// (v[k-1] - 2 v[k] + v[k+1] of independent values: sigma sqrt 6; median
// absolute value of a normal deviate: 0.6745 sigma). A quantity that changes
// steadily from minute to minute (a cloud, an aerosol event) cancels in the
// second difference, and the median ignores cloud edges. 0 without three
// close rows.
double RowNoise(const std::vector<ScreeningRow>& rows, const std::vector<std::size_t>& at,
                const std::vector<double>& v);

// The slant flat offset c m of a row against the baseline exponent alpha and
// what an error of kBaselineExponentUncertainty in alpha makes of it
// (kBaselineUncertaintyFactor times); NaN offset when the fit fails.
std::pair<double, double> SlantOffset(const ScreeningRow& r, double alpha);

// Whether one Angstrom law fits the row much better than fine aerosol of
// exponent alpha plus a flat offset (an aerosol whose exponent changed).
bool SingleLawFitsBetter(const ScreeningRow& r, double alpha);

}  // namespace screening
