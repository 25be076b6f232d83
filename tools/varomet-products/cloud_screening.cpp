#include "cloud_screening.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace products {

namespace {

bool valid(double v) { return std::isfinite(v); }

// Rows the aerosol tests can look at: a spectrum, retrievals kept by
// quillon, a positive AOD(500) and an Angstrom exponent.
bool hasAerosol(const ScreeningRow& r) {
    return r.hasSpectrum && !r.rejectedByClearness && valid(r.aod[kAod500]) && r.aod[kAod500] > 0 && valid(r.angstrom);
}

double mean(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / v.size(); }

double standardDeviation(const std::vector<double>& v) {
    const double m = mean(v);
    double sum = 0;
    for (double x : v) sum += (x - m) * (x - m);
    return v.size() > 1 ? std::sqrt(sum / (v.size() - 1)) : 0;
}

// Triplet test over the rows in `candidates` (indices into rows, time order):
// every run of three consecutive candidates at most kMaxTripletGapSeconds
// apart is a triplet; a row passes when at least one triplet it belongs to
// is stable, so a clear row beside a cloud keeps its clear triplet. A row in
// no stable triplet (or in none at all) is flagged.
void tripletTest(const std::vector<ScreeningRow>& rows, const std::vector<std::size_t>& candidates,
                 std::vector<std::uint32_t>& flags) {
    const std::size_t n = candidates.size();
    auto stable = [&](std::size_t first) {
        for (std::size_t k = first; k + 1 < first + 3; ++k)
            if (rows[candidates[k + 1]].utcSeconds - rows[candidates[k]].utcSeconds > kMaxTripletGapSeconds)
                return false;
        for (std::size_t w = 0; w < kAodWavelengths.size(); ++w) {
            double lo = INFINITY, hi = -INFINITY, sum = 0;
            for (std::size_t k = first; k < first + 3; ++k) {
                const double v = rows[candidates[k]].aod[w];
                if (!valid(v)) return false;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
                sum += v;
            }
            if (hi - lo >= std::max(kTripletAbsolute, kTripletRelative * sum / 3)) return false;
        }
        return true;
    };
    std::vector<bool> inStableTriplet(n, false);
    for (std::size_t first = 0; first + 2 < n; ++first)
        if (stable(first)) inStableTriplet[first] = inStableTriplet[first + 1] = inStableTriplet[first + 2] = true;
    for (std::size_t p = 0; p < n; ++p)
        if (!inStableTriplet[p]) flags[candidates[p]] |= kTripletUnstable;
}

// Removes, largest first, rows whose AOD(500) departs from the line through
// their remaining neighbours by more than kMaxAodChangePerMinute per minute of
// the neighbours' spacing.
void smoothnessTest(const std::vector<ScreeningRow>& rows, std::vector<std::size_t>& remaining,
                    std::vector<std::uint32_t>& flags) {
    while (remaining.size() >= 3) {
        double worst = 0;
        std::size_t worstAt = 0;
        for (std::size_t p = 1; p + 1 < remaining.size(); ++p) {
            const auto& a = rows[remaining[p - 1]];
            const auto& b = rows[remaining[p]];
            const auto& c = rows[remaining[p + 1]];
            const double span = c.utcSeconds - a.utcSeconds;
            const double w = span > 0 ? (b.utcSeconds - a.utcSeconds) / span : 0.5;
            const double line = a.aod[kAod500] + w * (c.aod[kAod500] - a.aod[kAod500]);
            const double excess = std::fabs(b.aod[kAod500] - line) / (kMaxAodChangePerMinute * (span / 120));
            if (excess > worst) {
                worst = excess;
                worstAt = p;
            }
        }
        if (worst <= 1) return;
        flags[remaining[worstAt]] |= kNotSmooth;
        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(worstAt));
    }
}

// The clear Angstrom exponent at time t: a straight line in time fitted to
// the exponents of the clear candidates within kBaselineHalfWindowSeconds,
// refitted kBaselineRefits times without the points more than
// kBaselineLowResidual below it (cloud only lowers the exponent, so the line
// settles on the clear upper envelope and still follows a changing aerosol).
// NaN with fewer than kMinBaselineRows candidates in the window.
double clearBaseline(const std::vector<ScreeningRow>& rows, const std::vector<std::size_t>& clear, double t) {
    std::vector<std::pair<double, double>> points;  // hours from t, exponent
    for (std::size_t j : clear)
        if (std::fabs(rows[j].utcSeconds - t) <= kBaselineHalfWindowSeconds)
            points.emplace_back((rows[j].utcSeconds - t) / 3600, rows[j].angstrom);
    double intercept = NAN;
    for (int pass = 0; pass <= kBaselineRefits; ++pass) {
        if (points.size() < kMinBaselineRows) return NAN;
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        const double n = static_cast<double>(points.size());
        for (const auto& [x, y] : points) {
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        const double det = n * sxx - sx * sx;
        const double slope = std::fabs(det) > 0 ? (n * sxy - sx * sy) / det : 0;
        intercept = (sy - slope * sx) / n;
        std::erase_if(points,
                      [&](const auto& p) { return p.second < intercept + slope * p.first - kBaselineLowResidual; });
    }
    return intercept;
}

// The noise of the slant offsets: the standard deviation that the median
// absolute second difference of rows a minute apart implies for one row
// (c[k-1] - 2 c[k] + c[k+1] of independent values: sigma sqrt 6; median
// absolute value of a normal deviate: 0.6745 sigma). A cloud that changes
// steadily from minute to minute cancels in the second difference, and the
// median ignores cloud edges.
double slantNoise(const std::vector<ScreeningRow>& rows, const std::vector<std::size_t>& withAerosol,
                  const std::vector<double>& slant) {
    auto close = [&](std::size_t k) {
        return rows[withAerosol[k]].utcSeconds - rows[withAerosol[k - 1]].utcSeconds <= kMaxTripletGapSeconds;
    };
    std::vector<double> differences;
    for (std::size_t k = 1; k + 1 < withAerosol.size(); ++k)
        if (close(k) && close(k + 1) && valid(slant[k - 1]) && valid(slant[k]) && valid(slant[k + 1]))
            differences.push_back(std::fabs(slant[k - 1] - 2 * slant[k] + slant[k + 1]));
    if (differences.empty()) return 0;
    std::nth_element(differences.begin(), differences.begin() + differences.size() / 2, differences.end());
    return differences[differences.size() / 2] / (0.6745 * std::sqrt(6.0));
}

// Whether each row of withAerosol shows a flat offset above the limit; the
// baseline exponent comes from the rows in `clear`.
std::vector<bool> flatRows(const std::vector<ScreeningRow>& rows, const std::vector<std::size_t>& withAerosol,
                           const std::vector<std::size_t>& clear) {
    std::vector<bool> flat(withAerosol.size(), false);
    if (clear.empty()) return flat;
    std::vector<double> dayAlphas;
    for (std::size_t i : clear) dayAlphas.push_back(rows[i].angstrom);
    std::sort(dayAlphas.begin(), dayAlphas.end());
    const double dayBaseline = dayAlphas[dayAlphas.size() * 3 / 4];  // upper quartile
    std::vector<double> wavelengths;
    for (std::size_t w : kSpectralTestAods) wavelengths.push_back(kAodWavelengths[w]);

    std::vector<double> slant(withAerosol.size(), NAN);  // c m of each row
    for (std::size_t k = 0; k < withAerosol.size(); ++k) {
        const std::size_t i = withAerosol[k];
        double baseline = clearBaseline(rows, clear, rows[i].utcSeconds);
        if (!valid(baseline)) baseline = dayBaseline;
        std::vector<double> aod;
        for (std::size_t w : kSpectralTestAods) aod.push_back(rows[i].aod[w]);
        slant[k] = FlatOffset(wavelengths, aod, baseline) * rows[i].airMass;
    }
    const double limit = std::max(kMaxSlantFlatOffset, kFlatNoiseSigmas * slantNoise(rows, withAerosol, slant));
    for (std::size_t k = 0; k < withAerosol.size(); ++k) flat[k] = valid(slant[k]) && slant[k] > limit;
    return flat;
}

// The spectral test over every row with aerosol, in two passes: the rows the
// first pass finds flat leave the baseline of the second, so that thin cloud
// passing the temporal tests does not pull the clear baseline down.
void spectralTest(const std::vector<ScreeningRow>& rows, const std::vector<std::size_t>& withAerosol,
                  const std::vector<std::size_t>& clear, std::vector<std::uint32_t>& flags) {
    const auto first = flatRows(rows, withAerosol, clear);
    std::vector<std::size_t> cleaner;
    for (std::size_t i : clear) {
        const auto at = std::lower_bound(withAerosol.begin(), withAerosol.end(), i) - withAerosol.begin();
        if (!first[static_cast<std::size_t>(at)]) cleaner.push_back(i);
    }
    const auto second = flatRows(rows, withAerosol, cleaner.empty() ? clear : cleaner);
    for (std::size_t k = 0; k < withAerosol.size(); ++k)
        if (second[k]) flags[withAerosol[k]] |= kSpectrallyFlat;
}

void threeSigmaTest(const std::vector<ScreeningRow>& rows, std::vector<std::size_t>& remaining,
                    std::vector<std::uint32_t>& flags) {
    if (remaining.size() < 2) return;
    std::vector<double> aod, alpha;
    for (std::size_t i : remaining) {
        aod.push_back(rows[i].aod[kAod500]);
        alpha.push_back(rows[i].angstrom);
    }
    const double aodMean = mean(aod), aodSd = std::max(standardDeviation(aod), kMinSigmaAod);
    const double alphaMean = mean(alpha), alphaSd = std::max(standardDeviation(alpha), kMinSigmaAngstrom);
    std::vector<std::size_t> kept;
    for (std::size_t i : remaining) {
        if (std::fabs(rows[i].aod[kAod500] - aodMean) > kSigmaLimit * aodSd ||
            std::fabs(rows[i].angstrom - alphaMean) > kSigmaLimit * alphaSd) {
            flags[i] |= kOutsideThreeSigma;
        } else {
            kept.push_back(i);
        }
    }
    remaining = kept;
}

}  // namespace

double FlatOffset(const std::vector<double>& wavelengths, const std::vector<double>& aod, double alpha) {
    // Normal equations of aod_k = beta x_k + c, x_k = (lambda_k/1000)^-alpha.
    double sx = 0, sxx = 0, sy = 0, sxy = 0;
    const double n = static_cast<double>(wavelengths.size());
    for (std::size_t k = 0; k < wavelengths.size(); ++k) {
        if (!valid(aod[k])) return NAN;
        const double x = std::pow(wavelengths[k] / 1000, -alpha);
        sx += x;
        sxx += x * x;
        sy += aod[k];
        sxy += x * aod[k];
    }
    const double det = n * sxx - sx * sx;
    if (!(std::fabs(det) > 0)) return NAN;
    return (sxx * sy - sx * sxy) / det;
}

std::vector<std::uint32_t> ScreenDirectDay(const std::vector<ScreeningRow>& rows) {
    std::vector<std::uint32_t> flags(rows.size(), 0);
    std::vector<std::size_t> withAerosol;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        if (!r.hasSpectrum) flags[i] |= kNoSpectrum;
        if (r.hasSpectrum && r.rejectedByClearness) flags[i] |= kRejectedByClearness;
        if (!hasAerosol(r)) {
            // Smirnov et al. (2000) reject AOD below -0.01; without a positive
            // AOD there is no Angstrom exponent and no test can clear the row.
            if (r.hasSpectrum && !r.rejectedByClearness) flags[i] |= kAerosolNotPositive;
            continue;
        }
        if (!(r.airMass <= kMaxAirMass)) flags[i] |= kAirMassLimit;
        withAerosol.push_back(i);
    }

    std::vector<std::size_t> inAirMass;
    for (std::size_t i : withAerosol)
        if (!(flags[i] & kAirMassLimit)) inAirMass.push_back(i);
    tripletTest(rows, inAirMass, flags);

    std::vector<std::size_t> remaining;
    for (std::size_t i : inAirMass)
        if (!(flags[i] & kTripletUnstable)) remaining.push_back(i);

    // Diurnal stability is judged on the rows that passed the triplet test,
    // as in the published order (triplet, diurnal stability, smoothness, 3 sigma).
    std::vector<double> aod500;
    for (std::size_t i : remaining) aod500.push_back(rows[i].aod[kAod500]);
    const bool stableDay = remaining.size() < 2 || standardDeviation(aod500) < kDiurnalStableSd;

    spectralTest(rows, withAerosol, remaining, flags);
    std::erase_if(remaining, [&](std::size_t i) { return (flags[i] & kSpectrallyFlat) != 0; });

    if (!stableDay) {
        smoothnessTest(rows, remaining, flags);
        threeSigmaTest(rows, remaining, flags);
    }

    if (remaining.size() < kMinPointsPerDay)
        for (std::size_t i : remaining) flags[i] |= kTooFewPoints;
    return flags;
}

std::vector<std::uint32_t> ScreenGlobalDay(const std::vector<ScreeningRow>& rows) {
    std::vector<std::uint32_t> flags(rows.size(), 0);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].hasSpectrum) flags[i] |= kNoSpectrum;
    return flags;
}

}  // namespace products
