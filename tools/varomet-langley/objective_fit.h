// Least-squares line with the objective outlier rejection of Harrison and
// Michalsky (1994), "Objective algorithms for the retrieval of optical
// depths from ground-based measurements", Appl. Opt. 33, 5126-5132.
//
// The line is fitted to all points; while the residual standard deviation
// is above the acceptance limit, the points farther than a multiple of it
// from the line are removed and the line refitted. The regression counts
// when the scatter falls below the limit with enough points left; it is
// refused when too few points remain or when nothing more can be removed.
// (The air-mass span of the points left is checked by the caller, whose
// abscissa may be a scaled water path.)
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace langley {

// Published thresholds of Harrison and Michalsky (1994), and two of this
// tool's own that keep a regression from resting on a handful of points.
struct ObjectiveCriteria {
    double rejectionSigma = 1.5;          // H&M: remove points beyond 1.5 residual standard deviations
    double maxResidualStd = 0.006;        // H&M: accept when the residual standard deviation of ln(I) is below 0.006
    double minRetainedFraction = 1.0 / 3;  // H&M: at least a third of the points in the air-mass range must remain
    std::size_t minPoints = 10;           // own: a line through fewer points says little about its intercept
    double minSpan = 1.5;                 // own: the points left must span 1.5 air masses (of the 4 of 2-6)
};

struct LinearFit {
    double intercept = 0;
    double slope = 0;
    double interceptSigma = 0;  // standard errors from the residual scatter
    double slopeSigma = 0;
    double residualStd = 0;     // sqrt(sum of squared residuals / (n - 2))
    std::size_t points = 0;
};

// Ordinary least squares on the points with used[i] true (all when used is
// empty). Fewer than 3 points give a zero fit with points set.
LinearFit FitLine(std::span<const double> x, std::span<const double> y, const std::vector<bool>& used = {});

struct ObjectiveFit {
    LinearFit line;
    std::vector<bool> used;  // per point: still in the regression at the end
    bool accepted = false;
    std::string reason;      // empty when accepted, otherwise why not
};

ObjectiveFit ObjectiveLangleyFit(std::span<const double> x, std::span<const double> y,
                                 const ObjectiveCriteria& criteria = {});

}  // namespace langley
