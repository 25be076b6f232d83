#include "objective_fit.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace langley {

LinearFit FitLine(std::span<const double> x, std::span<const double> y, const std::vector<bool>& used) {
    const auto in = [&](std::size_t i) { return used.empty() || used[i]; };
    LinearFit fit;
    double sx = 0, sy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!in(i)) continue;
        ++fit.points;
        sx += x[i];
        sy += y[i];
    }
    if (fit.points < 3) return fit;
    const double n = static_cast<double>(fit.points);
    const double mx = sx / n, my = sy / n;
    double sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!in(i)) continue;
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
    }
    fit.slope = sxy / sxx;
    fit.intercept = my - fit.slope * mx;
    double ss = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!in(i)) continue;
        const double r = y[i] - (fit.intercept + fit.slope * x[i]);
        ss += r * r;
    }
    fit.residualStd = std::sqrt(ss / (n - 2));
    fit.slopeSigma = fit.residualStd / std::sqrt(sxx);
    fit.interceptSigma = fit.residualStd * std::sqrt(1 / n + mx * mx / sxx);
    return fit;
}

ObjectiveFit ObjectiveLangleyFit(std::span<const double> x, std::span<const double> y,
                                 const ObjectiveCriteria& criteria) {
    ObjectiveFit result;
    result.used.assign(x.size(), true);
    const auto minimum = std::max<std::size_t>(
        criteria.minPoints, static_cast<std::size_t>(std::ceil(criteria.minRetainedFraction * x.size())));
    for (;;) {
        result.line = FitLine(x, y, result.used);
        if (result.line.points < minimum) {
            result.reason = fmt::format("{} of {} points left, {} needed", result.line.points, x.size(), minimum);
            return result;
        }
        if (result.line.residualStd < criteria.maxResidualStd) break;
        const double limit = criteria.rejectionSigma * result.line.residualStd;
        std::size_t removed = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (result.used[i] && std::abs(y[i] - (result.line.intercept + result.line.slope * x[i])) > limit) {
                result.used[i] = false;
                ++removed;
            }
        }
        if (removed == 0) {
            result.reason = fmt::format("residual scatter {:.4f} above {}", result.line.residualStd,
                                        criteria.maxResidualStd);
            return result;
        }
    }
    result.accepted = true;
    return result;
}

}  // namespace langley
