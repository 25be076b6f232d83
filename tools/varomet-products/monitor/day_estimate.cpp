/*
 * Derives a relative calibration change per wavelength from one day's summary rows. MonitorRows
 * pulls out air mass and optical depths, with NaN for what is missing, in the form EstimateDay
 * takes. EstimateDay picks the usable rows, clips outliers on the 500 nm channel alone, checks
 * that enough rows, air-mass span and steadiness remain, and then fits each wavelength over that
 * one set of kept rows. The slope against inverse air mass is a logarithm of the factor ratio, so
 * it is converted back to a relative change at the end.
 */
#include "monitor/day_estimate.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "outputs/column_catalogue.h"
#include "outputs/summary_table.h"

namespace monitor {

namespace {

struct Line {
    double intercept = 0, slope = 0, sxx = 0, residualSd = 0;
};

// Least squares of y on x over the kept rows.
Line fit(const std::vector<double>& x, const std::vector<double>& y, const std::vector<bool>& kept) {
    double n = 0, mx = 0, my = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (kept[i]) {
            n += 1;
            mx += x[i];
            my += y[i];
        }
    // At least one row must be kept, or the means divide by zero; EstimateDay enters with kMinRows
    // or more, and clip cannot empty the set.
    mx /= n;
    my /= n;
    double sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (kept[i]) {
            sxx += (x[i] - mx) * (x[i] - mx);
            sxy += (x[i] - mx) * (y[i] - my);
        }
    Line l;
    l.sxx = sxx;
    // When all kept rows share one x there is no slope to find, so the line becomes flat through
    // the mean of y.
    l.slope = sxx > 0 ? sxy / sxx : 0;
    l.intercept = my - l.slope * mx;
    double ss = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (kept[i]) {
            const double r = y[i] - (l.intercept + l.slope * x[i]);
            ss += r * r;
        }
    // Intercept and slope use up two degrees of freedom, hence n - 2; with two rows or fewer the
    // scatter is reported as 0.
    l.residualSd = n > 2 ? std::sqrt(ss / (n - 2)) : 0;
    return l;
}

// Sorts its own copy, so the caller's order is untouched. The input must not be empty, since h - 1
// would wrap.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t h = v.size() / 2;
    return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

// Clips the rows that stand off the AOD(500) line until none does; the kept
// rows and their robust scatter.
double clip(const std::vector<double>& x, const std::vector<double>& y, std::vector<bool>& kept) {
    double sigma = 0;
    // Each pass refits without the rows dropped before, because an outlier pulls the line and
    // inflates the scatter. The cap bounds the work if rows keep falling out.
    for (int pass = 0; pass < 20; ++pass) {
        const Line l = fit(x, y, kept);
        std::vector<double> residuals;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (kept[i]) residuals.push_back(std::abs(y[i] - (l.intercept + l.slope * x[i])));
        if (residuals.size() < 3) return sigma;
        // The residuals are already absolute distances from the line, so their median is the MAD.
        // A median of 0.001 gives sigma 0.00148 and a limit of 0.00445; a median of 0.0003 would
        // give 0.00133, so the floor of 0.002 applies. As the limit is never below the median, at
        // least half of the rows survive a pass.
        sigma = 1.4826 * median(residuals);
        const double limit = std::max(kClipSigmas * sigma, kMinClipAod);
        bool removed = false;
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (kept[i] && std::abs(y[i] - (l.intercept + l.slope * x[i])) > limit) {
                kept[i] = false;
                removed = true;
            }
        }
        if (!removed) break;
    }
    return sigma;
}

}  // namespace

std::vector<MonitorRow> MonitorRows(const reading::DailySummary& summary) {
    std::vector<MonitorRow> rows;
    const std::size_t airMass = summary.Column(outputs::Column::AirMass);
    const std::size_t elevation = summary.Column(outputs::Column::Elevation);
    // A column index at or past the header size means the column is absent. Without either source
    // of air mass no row could be used, so the result is empty.
    if (airMass >= summary.header.size() && elevation >= summary.header.size()) return rows;
    for (const auto& r : summary.rows) {
        MonitorRow m;
        m.utcSeconds = r.utcSeconds;
        // The summary's air mass, else the one quillon gives an elevation (as the products do).
        const double elv = elevation < summary.header.size() ? r.values[elevation] : NAN;
        // A NaN elevation fails the comparison with 0 as well, so a row with neither value gets a
        // NaN air mass and EstimateDay skips it.
        m.airMass = airMass < summary.header.size() ? r.values[airMass] : elv > 0 ? outputs::SummaryAirmass(elv) : NAN;
        for (std::size_t w = 0; w < kWavelengths; ++w) {
            const std::size_t c = summary.Column(outputs::AodColumn(w));
            // A stored -1 counts as missing and must become NaN, or it would enter the fit as a
            // real optical depth.
            m.aod[w] = c < summary.header.size() && r.values[c] != -1 ? r.values[c] : NAN;
        }
        rows.push_back(m);
    }
    return rows;
}

std::optional<DayEstimate> EstimateDay(const std::vector<MonitorRow>& rows) {
    // Points into the caller's rows, and stays index-aligned with x, y and kept below.
    std::vector<const MonitorRow*> used;
    for (const auto& r : rows)
        if (std::isfinite(r.airMass) && r.airMass >= 1 && r.airMass <= kMaxAirMass && std::isfinite(r.aod[kMonitor500]))
            used.push_back(&r);
    if (used.size() < kMinRows) return std::nullopt;
    std::vector<double> x, y;
    for (const auto* r : used) {
        x.push_back(1 / r->airMass);
        y.push_back(r->aod[kMonitor500]);
    }
    std::vector<bool> kept(x.size(), true);
    const double sigma = clip(x, y, kept);
    double lo = INFINITY, hi = -INFINITY;
    std::size_t n = 0;
    std::set<long long> blocks;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!kept[i]) continue;
        ++n;
        lo = std::min(lo, x[i]);
        hi = std::max(hi, x[i]);
        // Blocks are fixed slots of time, not gaps between rows: 1190 s and 1210 s fall in blocks
        // 0 and 1.
        blocks.insert(static_cast<long long>(std::floor(used[i]->utcSeconds / kBlockSeconds)));
    }
    if (n < kMinRows || hi - lo < kMinInverseAirMassSpan || sigma > kMaxSteadyScatter) return std::nullopt;

    DayEstimate out;
    out.rows = n;
    // Counting at least three blocks bounds how far the uncertainty is inflated when the rows
    // cluster in time.
    const double independent = static_cast<double>(std::max<std::size_t>(blocks.size(), 3));
    for (std::size_t w = 0; w < kWavelengths; ++w) {
        std::vector<double> yw(x.size(), NAN);
        std::vector<bool> keptW = kept;
        std::size_t valid = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            yw[i] = used[i]->aod[w];
            // A gap at one wavelength drops the row for that wavelength only; keptW is a fresh
            // copy of the 500 nm decision each time.
            if (!std::isfinite(yw[i])) keptW[i] = false;
            valid += keptW[i];
        }
        if (valid < kMinRows) {
            out.change[w] = out.uncertainty[w] = NAN;
            continue;
        }
        const Line l = fit(x, yw, keptW);
        // The slope's standard error with one independent residual per block.
        const double se = l.residualSd / std::sqrt(l.sxx) * std::sqrt(static_cast<double>(valid) / independent);
        out.change[w] = std::expm1(l.slope);
        // The derivative of expm1 is exp, which carries the slope's error over to the relative
        // change.
        out.uncertainty[w] = std::max(se * std::exp(l.slope), kMinEstimateUncertainty);
    }
    return out;
}

}  // namespace monitor
