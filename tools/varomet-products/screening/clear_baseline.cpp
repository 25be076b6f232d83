/*
 * Estimates a baseline Angstrom exponent at a given time and compares single rows with a given
 * exponent. ClearBaseline chooses anchor rows around the time and UpperEnvelopeAt fits them,
 * refitting as low points drop out. SlantOffset and SingleLawFitsBetter run the aerosol fits on
 * the same subset of a row's channels. RowNoise stands apart and measures scatter between
 * neighbouring rows.
 */
#include "screening/clear_baseline.h"

#include <algorithm>
#include <cmath>

#include "screening/aerosol_fits.h"

namespace screening {

namespace {

bool valid(double v) { return std::isfinite(v); }

}  // namespace

// Takes the points by value because each pass erases those well below the line. High points stay,
// so the fit moves towards the upper edge. Without points the result is NaN.
double UpperEnvelopeAt(std::vector<std::pair<double, double>> points, bool bothSides) {
    double intercept = NAN;
    for (int pass = 0; pass <= kBaselineRefits; ++pass) {
        if (points.empty()) return intercept;
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        const double n = static_cast<double>(points.size());
        for (const auto& [x, y] : points) {
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        const double det = n * sxx - sx * sx;
        // With a slope of 0 the intercept is the plain mean, so points on one side only are not
        // extrapolated along a trend.
        const double slope = bothSides && points.size() >= 3 && std::fabs(det) > 0 ? (n * sxy - sx * sy) / det : 0;
        intercept = (sy - slope * sx) / n;
        std::erase_if(points,
                      [&](const auto& p) { return p.second < intercept + slope * p.first - kBaselineLowResidual; });
    }
    return intercept;
}

double ClearBaseline(const std::vector<ScreeningRow>& rows, const std::vector<std::size_t>& anchors, double t) {
    // A binary search, so anchors must be in time order.
    const auto firstAfter = std::partition_point(anchors.begin(), anchors.end(),
                                                 [&](std::size_t j) { return rows[j].utcSeconds <= t; });
    std::vector<std::pair<double, double>> points;  // hours from t, exponent
    std::size_t before = 0, after = 0;
    for (std::size_t j : anchors)
        if (std::fabs(rows[j].utcSeconds - t) <= kBaselineHalfWindowSeconds) {
            // Times are relative to t, which makes the fit's intercept the value at t.
            points.emplace_back((rows[j].utcSeconds - t) / 3600, rows[j].angstrom);
            (rows[j].utcSeconds <= t ? before : after) += 1;
        }
    if (before >= kMinBaselineSideRows && after >= kMinBaselineSideRows) return UpperEnvelopeAt(points, true);
    points.clear();
    const auto b = static_cast<std::size_t>(firstAfter - anchors.begin());
    // Too few anchors on a side: the window is dropped and up to kMinBaselineRows nearest anchors
    // are taken from each side, however distant. The comparison keeps the unsigned subtraction
    // from wrapping.
    for (std::size_t k = b > kMinBaselineRows ? b - kMinBaselineRows : 0; k < b; ++k)
        points.emplace_back((rows[anchors[k]].utcSeconds - t) / 3600, rows[anchors[k]].angstrom);
    for (std::size_t k = b; k < anchors.size() && k < b + kMinBaselineRows; ++k)
        points.emplace_back((rows[anchors[k]].utcSeconds - t) / 3600, rows[anchors[k]].angstrom);
    return UpperEnvelopeAt(points, false);
}

double RowNoise(const std::vector<ScreeningRow>& rows, const std::vector<std::size_t>& at,
                const std::vector<double>& v) {
    auto close = [&](std::size_t k) {
        return rows[at[k]].utcSeconds - rows[at[k - 1]].utcSeconds <= kMaxTripletGapSeconds;
    };
    std::vector<double> differences;
    // v runs parallel to at, not to rows. Writing k + 1 < at.size() avoids a wrap on an empty
    // list.
    for (std::size_t k = 1; k + 1 < at.size(); ++k)
        if (close(k) && close(k + 1) && valid(v[k - 1]) && valid(v[k]) && valid(v[k + 1]))
            differences.push_back(std::fabs(v[k - 1] - 2 * v[k] + v[k + 1]));
    if (differences.empty()) return 0;
    std::nth_element(differences.begin(), differences.begin() + differences.size() / 2, differences.end());
    // A second difference cancels a linear trend and has 1 + 4 + 1 = 6 times the variance of
    // independent noise; 0.6745 relates the median absolute value of a normal variable to its
    // deviation. Noise of 0.01 gives a median near 0.0165, which divides back to 0.01.
    return differences[differences.size() / 2] / (0.6745 * std::sqrt(6.0));
}

std::pair<double, double> SlantOffset(const ScreeningRow& r, double alpha) {
    std::vector<double> wavelengths, aod;
    for (std::size_t w : kSpectralTestAods) {
        wavelengths.push_back(kAodWavelengths[w]);
        aod.push_back(r.aod[w]);
    }
    const double c = FlatOffset(wavelengths, aod, alpha);
    // Refitting with a shifted exponent shows how strongly the offset depends on alpha.
    const double shifted = FlatOffset(wavelengths, aod, alpha + kBaselineExponentUncertainty);
    return {c * r.airMass,
            valid(shifted) && valid(c) ? kBaselineUncertaintyFactor * std::fabs(shifted - c) * r.airMass : 0.0};
}

bool SingleLawFitsBetter(const ScreeningRow& r, double alpha) {
    std::vector<double> wavelengths, aod;
    for (std::size_t w : kSpectralTestAods) {
        wavelengths.push_back(kAodWavelengths[w]);
        aod.push_back(r.aod[w]);
    }
    // A NaN residual on either side makes the comparison false.
    return PowerLawResidual(wavelengths, aod) < kPowerLawPreference * FlatOffsetResidual(wavelengths, aod, alpha);
}

}  // namespace screening
