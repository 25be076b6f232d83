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

// A straight line in time through (hours, exponent) points, refitted
// kBaselineRefits times without the points more than kBaselineLowResidual
// below it (cloud only lowers the exponent, so the line settles on the clear
// upper envelope). Its value at hours 0; NaN without points. With the points
// all at one side of 0, or fewer than three, the line is flat (their upper
// envelope's mean): a slope is not extrapolated.
double upperEnvelopeAt(std::vector<std::pair<double, double>> points, bool bothSides) {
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
        const double slope = bothSides && points.size() >= 3 && std::fabs(det) > 0 ? (n * sxy - sx * sy) / det : 0;
        intercept = (sy - slope * sx) / n;
        std::erase_if(points,
                      [&](const auto& p) { return p.second < intercept + slope * p.first - kBaselineLowResidual; });
    }
    return intercept;
}

// The clear Angstrom exponent at time t from the anchors (clear rows, time
// order): the upper envelope of the anchors within kBaselineHalfWindowSeconds
// when at least kMinBaselineSideRows of them lie on each side of t. Otherwise
// t is inside a cloud episode (or near the day's end) and the window widens to
// the kMinBaselineRows nearest anchors before and after t: the clear sky on
// both sides of the episode, or on the one side the day has. NaN without
// anchors.
double clearBaseline(const std::vector<ScreeningRow>& rows, const std::vector<std::size_t>& anchors, double t) {
    const auto firstAfter = std::partition_point(anchors.begin(), anchors.end(),
                                                 [&](std::size_t j) { return rows[j].utcSeconds <= t; });
    std::vector<std::pair<double, double>> points;  // hours from t, exponent
    std::size_t before = 0, after = 0;
    for (std::size_t j : anchors)
        if (std::fabs(rows[j].utcSeconds - t) <= kBaselineHalfWindowSeconds) {
            points.emplace_back((rows[j].utcSeconds - t) / 3600, rows[j].angstrom);
            (rows[j].utcSeconds <= t ? before : after) += 1;
        }
    if (before >= kMinBaselineSideRows && after >= kMinBaselineSideRows) return upperEnvelopeAt(points, true);
    points.clear();
    const auto b = static_cast<std::size_t>(firstAfter - anchors.begin());
    for (std::size_t k = b > kMinBaselineRows ? b - kMinBaselineRows : 0; k < b; ++k)
        points.emplace_back((rows[anchors[k]].utcSeconds - t) / 3600, rows[anchors[k]].angstrom);
    for (std::size_t k = b; k < anchors.size() && k < b + kMinBaselineRows; ++k)
        points.emplace_back((rows[anchors[k]].utcSeconds - t) / 3600, rows[anchors[k]].angstrom);
    return upperEnvelopeAt(points, false);
}

// The noise of one row of a series: the standard deviation that the median
// absolute second difference of rows a minute apart implies
// (v[k-1] - 2 v[k] + v[k+1] of independent values: sigma sqrt 6; median
// absolute value of a normal deviate: 0.6745 sigma). A quantity that changes
// steadily from minute to minute (a cloud, an aerosol event) cancels in the
// second difference, and the median ignores cloud edges. 0 without three
// close rows.
double rowNoise(const std::vector<ScreeningRow>& rows, const std::vector<std::size_t>& at,
                const std::vector<double>& v) {
    auto close = [&](std::size_t k) {
        return rows[at[k]].utcSeconds - rows[at[k - 1]].utcSeconds <= kMaxTripletGapSeconds;
    };
    std::vector<double> differences;
    for (std::size_t k = 1; k + 1 < at.size(); ++k)
        if (close(k) && close(k + 1) && valid(v[k - 1]) && valid(v[k]) && valid(v[k + 1]))
            differences.push_back(std::fabs(v[k - 1] - 2 * v[k] + v[k + 1]));
    if (differences.empty()) return 0;
    std::nth_element(differences.begin(), differences.begin() + differences.size() / 2, differences.end());
    return differences[differences.size() / 2] / (0.6745 * std::sqrt(6.0));
}

// Whether each row of withAerosol shows a flat offset above its limit, with
// the baseline exponent from the anchors; the limits applied go to `limits`.
std::vector<bool> flatRows(const std::vector<ScreeningRow>& rows, const std::vector<std::size_t>& withAerosol,
                           const std::vector<std::size_t>& anchors, ScreeningLimits& limits) {
    std::vector<bool> flat(withAerosol.size(), false);
    if (anchors.empty()) return flat;
    std::vector<double> wavelengths;
    for (std::size_t w : kSpectralTestAods) wavelengths.push_back(kAodWavelengths[w]);

    std::vector<double> slant(withAerosol.size(), NAN);      // c m of each row
    std::vector<double> uncertain(withAerosol.size(), 0.0);  // what the baseline's uncertainty makes of c m
    std::vector<double> baselines(withAerosol.size(), NAN);
    for (std::size_t k = 0; k < withAerosol.size(); ++k) {
        const auto& r = rows[withAerosol[k]];
        const double baseline = baselines[k] = clearBaseline(rows, anchors, r.utcSeconds);
        std::vector<double> aod;
        for (std::size_t w : kSpectralTestAods) aod.push_back(r.aod[w]);
        const double c = FlatOffset(wavelengths, aod, baseline);
        slant[k] = c * r.airMass;
        const double shifted = FlatOffset(wavelengths, aod, baseline + kBaselineExponentUncertainty);
        if (valid(shifted)) uncertain[k] = kBaselineUncertaintyFactor * std::fabs(shifted - c) * r.airMass;
    }
    const double noise = rowNoise(rows, withAerosol, slant);
    limits.slantNoise = noise;
    limits.slantLimit = std::max(kMaxSlantFlatOffset, kFlatNoiseSigmas * noise);
    // The median over a run of kRunRows rows (centred, rows at most
    // kMaxTripletGapSeconds apart) has the noise
    // (the median of n normal values: sqrt(pi / 2) noise / sqrt(n)).
    limits.runLimit =
        std::max(kMaxSlantFlatOffset, kFlatNoiseSigmas * 1.2533 * noise / std::sqrt(static_cast<double>(kRunRows)));
    const std::size_t half = kRunRows / 2;
    std::vector<double> run;
    for (std::size_t k = 0; k < withAerosol.size(); ++k) {
        if (!valid(slant[k])) continue;
        const auto& r = rows[withAerosol[k]];
        if (slant[k] > std::max(limits.slantLimit, uncertain[k])) {
            flat[k] = true;
        } else {
            // The median of the run: a cloud's edge does not spill onto the clear rows beside it.
            run.clear();
            double sumUncertain = 0;
            for (std::size_t j = k >= half ? k - half : 0; j < withAerosol.size() && j <= k + half; ++j)
                if (valid(slant[j]) &&
                    std::fabs(rows[withAerosol[j]].utcSeconds - r.utcSeconds) <= half * kMaxTripletGapSeconds) {
                    run.push_back(slant[j]);
                    sumUncertain += uncertain[j];
                }
            if (run.size() == kRunRows) {
                std::nth_element(run.begin(), run.begin() + half, run.end());
                flat[k] = run[half] > std::max(limits.runLimit, sumUncertain / kRunRows) &&
                          slant[k] > kRunOwnShare * limits.runLimit;
            }
        }
        // A row that one Angstrom law fits much better than the clear fine
        // aerosol plus a flat offset is an aerosol whose exponent changed
        // (coarse dust, smoke), not cloud.
        if (flat[k]) {
            std::vector<double> aod;
            for (std::size_t w : kSpectralTestAods) aod.push_back(r.aod[w]);
            const double grey = FlatOffsetResidual(wavelengths, aod, baselines[k]);
            const double single = PowerLawResidual(wavelengths, aod);
            if (single < kPowerLawPreference * grey) flat[k] = false;
        }
    }
    return flat;
}

// The median Angstrom exponent of withAerosol[from, to).
double medianExponent(const std::vector<ScreeningRow>& rows, const std::vector<std::size_t>& withAerosol,
                      std::size_t from, std::size_t to) {
    std::vector<double> a;
    for (std::size_t k = from; k < to; ++k) a.push_back(rows[withAerosol[k]].angstrom);
    if (a.empty()) return NAN;
    std::nth_element(a.begin(), a.begin() + a.size() / 2, a.end());
    return a[a.size() / 2];
}

// The insides of cloud episodes: a run of rows not found flat that lies
// between two runs of flat rows (a veil whose edges a pass found) and whose
// median exponent is more than kBaselineLowResidual below that of the
// kMinBaselineRows rows beyond the flat runs on both sides. A clear gap
// between two clouds keeps the exponent of the clear sky around it and stays.
std::vector<bool> episodeInsides(const std::vector<ScreeningRow>& rows, const std::vector<std::size_t>& withAerosol,
                                 const std::vector<bool>& flat) {
    const std::size_t n = withAerosol.size();
    std::vector<bool> inside(n, false);
    std::size_t k = 0;
    while (k < n) {
        if (flat[k]) {
            ++k;
            continue;
        }
        std::size_t end = k;
        while (end < n && !flat[end]) ++end;
        // [k, end) is a run of rows not flat; the flat runs around it:
        if (k > 0 && end < n) {
            std::size_t before = k;
            while (before > 0 && flat[before - 1]) --before;
            std::size_t after = end;
            while (after < n && flat[after]) ++after;
            const double run = medianExponent(rows, withAerosol, k, end);
            const double left = medianExponent(rows, withAerosol, before > kMinBaselineRows ? before - kMinBaselineRows : 0,
                                               before);
            const double right = medianExponent(rows, withAerosol, after, std::min(n, after + kMinBaselineRows));
            if (run < std::min(left, right) - kBaselineLowResidual)
                for (std::size_t j = k; j < end; ++j) inside[j] = true;
        }
        k = end;
    }
    return inside;
}

// The slant flat offset c m of a row against the baseline exponent alpha and
// what an error of kBaselineExponentUncertainty in alpha makes of it
// (kBaselineUncertaintyFactor times); NaN offset when the fit fails.
std::pair<double, double> slantOffset(const ScreeningRow& r, double alpha) {
    std::vector<double> wavelengths, aod;
    for (std::size_t w : kSpectralTestAods) {
        wavelengths.push_back(kAodWavelengths[w]);
        aod.push_back(r.aod[w]);
    }
    const double c = FlatOffset(wavelengths, aod, alpha);
    const double shifted = FlatOffset(wavelengths, aod, alpha + kBaselineExponentUncertainty);
    return {c * r.airMass,
            valid(shifted) && valid(c) ? kBaselineUncertaintyFactor * std::fabs(shifted - c) * r.airMass : 0.0};
}

// Whether one Angstrom law fits the row much better than fine aerosol of
// exponent alpha plus a flat offset (an aerosol whose exponent changed).
bool singleLawFitsBetter(const ScreeningRow& r, double alpha) {
    std::vector<double> wavelengths, aod;
    for (std::size_t w : kSpectralTestAods) {
        wavelengths.push_back(kAodWavelengths[w]);
        aod.push_back(r.aod[w]);
    }
    return PowerLawResidual(wavelengths, aod) < kPowerLawPreference * FlatOffsetResidual(wavelengths, aod, alpha);
}

// The flat increment: rows not found flat whose AOD, against the clear sky of the hours
// before them (or after them), rose by nearly the same amount at every
// wavelength, a grey layer that came in (or will clear) so slowly that no
// row stands out against its own hour. The reference of a side is the mean
// AOD spectrum of the anchors between kIncrementGapSeconds and
// kIncrementReferenceSeconds away whose exponent lies within
// kBaselineLowResidual of their upper envelope (the clear sky before the layer
// came: cloud only lowers the exponent); a side with fewer than
// kIncrementReferenceRows anchors gives none. A row is flagged when, over the
// kRunRows rows centred on it, the median increment at 412-1024 nm, times the
// row's air mass, exceeds the run limit, the increments at 412 and 1024 nm
// differ by less than kIncrementFlatness of their mean (a flat layer; a fine
// aerosol's increment is steep), and one Angstrom law does not fit most of
// the run much better (coarse dust, whose increment is nearly flat too), nor
// the mean AOD spectrum of the window around the row whose noise of c m is
// kIncrementMeanSlantNoise (at least the run): on a noisy day one row's
// residuals are noise, while the mean of rows of a slowly drifting layer keeps
// its bend. Direct sun cannot tell such a layer from coarse
// aerosol arriving on a fine background (sea salt, dust mixed with smoke),
// so these rows carry a bit of their own (kFlatIncrement).
std::vector<bool> greyIncrement(const std::vector<ScreeningRow>& rows, const std::vector<std::size_t>& withAerosol,
                                const std::vector<std::size_t>& anchors, const ScreeningLimits& limits,
                                const std::vector<bool>& flat) {
    const std::size_t n = withAerosol.size();
    std::vector<bool> found(n, false);
    const std::size_t half = kRunRows / 2;
    // The half width (rows) of the window whose mean spectrum has the noise
    // kIncrementMeanSlantNoise: the noise of a mean of N rows is sigma / sqrt(N).
    const double meanRows = std::pow(limits.slantNoise / kIncrementMeanSlantNoise, 2);
    const std::size_t meanHalf =
        std::max(half, meanRows < static_cast<double>(n) ? static_cast<std::size_t>(std::ceil(meanRows)) / 2 : n);
    // Whether one Angstrom law fits the mean AOD spectrum of the window
    // around row k much better than fine aerosol of exponent alpha plus a
    // flat offset; a window with half its rows or fewer (the day's end, rows
    // without a value) counts as such: no evidence of a bend.
    auto meanFitsOneLaw = [&](std::size_t k, double alpha) {
        const double t = rows[withAerosol[k]].utcSeconds;
        ScreeningRow meanRow;
        std::size_t count = 0;
        for (std::size_t j = k >= meanHalf ? k - meanHalf : 0; j < n && j <= k + meanHalf; ++j) {
            const auto& near = rows[withAerosol[j]];
            if (std::fabs(near.utcSeconds - t) > static_cast<double>(meanHalf) * kMaxTripletGapSeconds ||
                !std::all_of(kSpectralTestAods.begin(), kSpectralTestAods.end(),
                             [&](std::size_t w) { return valid(near.aod[w]); }))
                continue;
            for (std::size_t w : kSpectralTestAods) meanRow.aod[w] += near.aod[w];
            ++count;
        }
        if (count <= meanHalf) return true;
        for (std::size_t w : kSpectralTestAods) meanRow.aod[w] /= static_cast<double>(count);
        return singleLawFitsBetter(meanRow, alpha);
    };
    auto grey = [&](std::size_t k, double from, double to) {
        const auto& r = rows[withAerosol[k]];
        std::vector<std::pair<double, double>> points;
        for (std::size_t j : anchors)
            if (rows[j].utcSeconds >= from && rows[j].utcSeconds <= to) points.emplace_back(0.0, rows[j].angstrom);
        if (points.size() < kIncrementReferenceRows) return false;
        const double envelope = upperEnvelopeAt(std::move(points), false);
        std::array<double, kAodWavelengths.size()> reference{};
        std::size_t count = 0;
        for (std::size_t j : anchors)
            if (rows[j].utcSeconds >= from && rows[j].utcSeconds <= to &&
                rows[j].angstrom >= envelope - kBaselineLowResidual) {
                for (std::size_t w = 0; w < reference.size(); ++w) reference[w] += rows[j].aod[w];
                ++count;
            }
        if (count == 0) return false;
        for (double& v : reference) v /= static_cast<double>(count);
        std::array<std::vector<double>, kAodWavelengths.size()> increments;
        std::size_t singles = 0;
        for (std::size_t j = k >= half ? k - half : 0; j < n && j <= k + half; ++j) {
            const auto& near = rows[withAerosol[j]];
            if (std::fabs(near.utcSeconds - r.utcSeconds) > half * kMaxTripletGapSeconds) continue;
            for (std::size_t w : kSpectralTestAods) increments[w].push_back(near.aod[w] - reference[w]);
            singles += singleLawFitsBetter(near, envelope);
        }
        if (increments[kSpectralTestAods.front()].size() != kRunRows || singles > half) return false;
        std::array<double, kAodWavelengths.size()> median{};
        double sum = 0;
        for (std::size_t w : kSpectralTestAods) {
            auto& v = increments[w];
            std::nth_element(v.begin(), v.begin() + half, v.end());
            sum += median[w] = v[half];
        }
        const double mean = sum / static_cast<double>(kSpectralTestAods.size());
        return mean * r.airMass > limits.runLimit &&
               std::fabs(median[kSpectralTestAods.front()] - median[kSpectralTestAods.back()]) <
                   kIncrementFlatness * mean &&
               !meanFitsOneLaw(k, envelope);
    };
    for (std::size_t k = 0; k < n; ++k) {
        if (flat[k]) continue;
        const double t = rows[withAerosol[k]].utcSeconds;
        found[k] = grey(k, t - kIncrementReferenceSeconds, t - kIncrementGapSeconds) ||
                   grey(k, t + kIncrementGapSeconds, t + kIncrementReferenceSeconds);
    }
    return found;
}

// Grows each run of flat rows (a cloud episode whose core the passes found)
// outward over the rows beside it whose flat offset, against the clear sky
// around the episode, still exceeds the run limit: a grey layer that appears
// or clears slowly keeps a low Angstrom exponent at its edges, which the
// local baseline follows and the wide reference does not. The reference on
// each side is the upper envelope of the anchors within
// kEpisodeReferenceSeconds beyond the episode (cloud only lowers the
// exponent, so the envelope settles on the clear sky before the layer came
// or after it left), interpolated in time between the mean times of the two
// sides' anchors; a side with
// fewer than kMinBaselineRows anchors gives none, and an episode with neither
// does not grow. A row joins when the median c m of the kRunRows rows centred
// on it and its own c m pass the limits of the run rule, unless one Angstrom
// law fits most rows of that run much better (dust, smoke: the run, not the
// row, since at low noise a single veiled row may happen to fit one law).
void growEpisodes(const std::vector<ScreeningRow>& rows, const std::vector<std::size_t>& withAerosol,
                  const std::vector<std::size_t>& anchors, const ScreeningLimits& limits, std::vector<bool>& flat) {
    const std::size_t n = withAerosol.size();
    auto time = [&](std::size_t k) { return rows[withAerosol[k]].utcSeconds; };
    // The reference of one side: the time of its anchors (their mean) and
    // their upper envelope; NaN with too few anchors.
    struct Reference {
        double t = NAN, alpha = NAN;
    };
    auto reference = [&](double from, double to) {
        std::vector<std::pair<double, double>> points;
        double sumT = 0;
        for (std::size_t j : anchors)
            if (rows[j].utcSeconds >= from && rows[j].utcSeconds <= to) {
                points.emplace_back(0.0, rows[j].angstrom);
                sumT += rows[j].utcSeconds;
            }
        if (points.size() < kMinBaselineRows) return Reference{};
        const double t = sumT / static_cast<double>(points.size());
        return Reference{t, upperEnvelopeAt(std::move(points), false)};
    };
    const std::size_t half = kRunRows / 2;
    // Whether row k belongs to the episode [s, e] against the references.
    auto joins = [&](std::size_t k, const Reference& left, const Reference& right) {
        auto baselineAt = [&](std::size_t j) {
            if (!valid(left.alpha)) return right.alpha;
            if (!valid(right.alpha)) return left.alpha;
            const double f = std::clamp((time(j) - left.t) / (right.t - left.t), 0.0, 1.0);
            return left.alpha + (right.alpha - left.alpha) * f;
        };
        const auto [own, ownUncertain] = slantOffset(rows[withAerosol[k]], baselineAt(k));
        if (!valid(own) || !(own > kRunOwnShare * limits.runLimit)) return false;
        std::vector<double> run;
        double sumUncertain = 0;
        std::size_t singles = 0;  // rows of the run that one Angstrom law fits much better
        for (std::size_t j = k >= half ? k - half : 0; j < n && j <= k + half; ++j) {
            if (std::fabs(time(j) - time(k)) > half * kMaxTripletGapSeconds) continue;
            const auto [c, u] = slantOffset(rows[withAerosol[j]], baselineAt(j));
            if (!valid(c)) continue;
            run.push_back(c);
            sumUncertain += u;
            singles += singleLawFitsBetter(rows[withAerosol[j]], baselineAt(j));
        }
        if (run.size() != kRunRows) return false;
        std::nth_element(run.begin(), run.begin() + half, run.end());
        return run[half] > std::max({limits.runLimit, sumUncertain / kRunRows, ownUncertain}) && singles <= half;
    };
    std::size_t k = 0;
    while (k < n) {
        if (!flat[k]) {
            ++k;
            continue;
        }
        std::size_t s = k, e = k;
        while (e + 1 < n && flat[e + 1]) ++e;
        for (bool grew = true; grew;) {
            grew = false;
            const Reference left = reference(time(s) - kEpisodeReferenceSeconds, time(s) - 1);
            const Reference right = reference(time(e) + 1, time(e) + kEpisodeReferenceSeconds);
            if (!valid(left.alpha) && !valid(right.alpha)) break;
            if (s > 0 && !flat[s - 1] && time(s) - time(s - 1) <= kMaxTripletGapSeconds &&
                joins(s - 1, left, right)) {
                flat[--s] = true;
                grew = true;
            }
            if (e + 1 < n && time(e + 1) - time(e) <= kMaxTripletGapSeconds && joins(e + 1, left, right)) {
                flat[++e] = true;
                grew = true;
                while (e + 1 < n && flat[e + 1]) ++e;  // met the next episode
            }
        }
        k = e + 1;
    }
}

// The spectral test over every row with aerosol. The anchors of the clear
// baseline start as the rows that passed the triplet test; the rows a pass
// finds flat leave them for the next, so that a long episode of thin cloud
// loses its anchors from its edges inward and its baseline comes from the
// clear sky around it, until a pass changes nothing (at most
// kBaselinePasses).
// Returns the anchors of the last pass without the rows it found flat or
// inside an episode: the day's clear sky.
std::vector<std::size_t> spectralTest(const std::vector<ScreeningRow>& rows,
                                      const std::vector<std::size_t>& withAerosol,
                                      const std::vector<std::size_t>& clear, std::vector<std::uint32_t>& flags,
                                      ScreeningLimits& limits) {
    std::vector<std::size_t> anchors = clear;
    std::vector<bool> flat;
    for (int pass = 0; pass < kBaselinePasses; ++pass) {
        flat = flatRows(rows, withAerosol, anchors, limits);
        std::vector<bool> inside = episodeInsides(rows, withAerosol, flat);
        std::vector<std::size_t> next;
        for (std::size_t i : clear) {
            const auto at = static_cast<std::size_t>(
                std::lower_bound(withAerosol.begin(), withAerosol.end(), i) - withAerosol.begin());
            if (!flat[at] && !inside[at]) next.push_back(i);
        }
        if (next.empty() || next == anchors) break;
        anchors = std::move(next);
    }
    // The clear sky that episodes grow against: the last pass's anchors
    // without the rows it found flat or inside an episode.
    const std::vector<bool> inside = episodeInsides(rows, withAerosol, flat);
    std::erase_if(anchors, [&](std::size_t i) {
        const auto at = static_cast<std::size_t>(
            std::lower_bound(withAerosol.begin(), withAerosol.end(), i) - withAerosol.begin());
        return flat[at] || inside[at];
    });
    growEpisodes(rows, withAerosol, anchors, limits, flat);
    const std::vector<bool> increment = greyIncrement(rows, withAerosol, anchors, limits, flat);
    for (std::size_t k = 0; k < withAerosol.size(); ++k) {
        if (flat[k]) flags[withAerosol[k]] |= kSpectrallyFlat;
        if (increment[k]) flags[withAerosol[k]] |= kFlatIncrement;
    }
    return anchors;
}

// The bits by which a row is cloud in its own right (not through a triplet).
constexpr std::uint32_t kOwnCloudBits = kSpectrallyFlat | kFlatIncrement | kAngstromImplausible;

// Whether the AOD of rows `at` varies by less than the triplet limits at the
// wavelengths from `firstWavelength` on (a single row: trivially).
bool withinTripletLimits(const std::vector<ScreeningRow>& rows, const std::vector<std::size_t>& at,
                         std::size_t firstWavelength) {
    for (std::size_t w = firstWavelength; w < kAodWavelengths.size(); ++w) {
        double lo = INFINITY, hi = -INFINITY, sum = 0;
        for (std::size_t i : at) {
            const double v = rows[i].aod[w];
            if (!valid(v)) return false;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            sum += v;
        }
        const double limit = std::max(kTripletAbsolute, kTripletRelative * sum / static_cast<double>(at.size()));
        if (hi - lo >= limit) return false;
    }
    return true;
}

// Releases the rows that only the triplet test flagged (candidates: the rows
// it tested, time order) whose own slant flat offset against the clear
// baseline of the anchors is within kTripletReleaseShare of the row limit and
// one of whose triplets is stable at 412-1024 nm, or stable without the rows
// found cloudy by their own tests (kOwnCloudBits): noise at 368 nm, or a
// cloudy neighbour, not cloud in the row. They stay out of the smoothness and
// 3-sigma statistics, which ran on the rows that passed. Returns them.
std::vector<std::size_t> releaseTriplets(const std::vector<ScreeningRow>& rows,
                                         const std::vector<std::size_t>& candidates,
                                         const std::vector<std::size_t>& anchors, const ScreeningLimits& limits,
                                         std::vector<std::uint32_t>& flags) {
    const std::size_t n = candidates.size();
    std::vector<std::size_t> released;
    for (std::size_t p = 0; p < n; ++p) {
        const std::size_t i = candidates[p];
        if ((flags[i] & ~(kNoSpectrum | kRejectedByClearness | kAirMassLimit)) != kTripletUnstable) continue;
        const double own = slantOffset(rows[i], clearBaseline(rows, anchors, rows[i].utcSeconds)).first;
        if (!(std::fabs(own) <= kTripletReleaseShare * limits.slantLimit)) continue;
        bool explained = false;
        for (std::size_t first = p >= 2 ? p - 2 : 0; !explained && first <= p && first + 2 < n; ++first) {
            bool close = true;
            for (std::size_t k = first; k + 1 < first + 3; ++k)
                close = close && rows[candidates[k + 1]].utcSeconds - rows[candidates[k]].utcSeconds <=
                                     kMaxTripletGapSeconds;
            if (!close) continue;
            std::vector<std::size_t> all, notCloud;
            for (std::size_t k = first; k < first + 3; ++k) {
                all.push_back(candidates[k]);
                if (!(flags[candidates[k]] & kOwnCloudBits)) notCloud.push_back(candidates[k]);
            }
            explained = (notCloud.size() < 3 && withinTripletLimits(rows, notCloud, 0)) ||
                        withinTripletLimits(rows, all, kTripletReleaseFirstWavelength);
        }
        if (explained) released.push_back(i);
    }
    for (std::size_t i : released) flags[i] &= ~kTripletUnstable;
    return released;
}

// Exponents outside the range clear aerosol shows, widened by
// kPlausibleNoiseSigmas times the day's exponent noise.
void plausibilityTest(const std::vector<ScreeningRow>& rows, const std::vector<std::size_t>& candidates,
                      std::vector<std::uint32_t>& flags, ScreeningLimits& limits) {
    std::vector<double> alpha;
    for (std::size_t i : candidates) alpha.push_back(rows[i].angstrom);
    const double noise = rowNoise(rows, candidates, alpha);
    limits.angstromLow = kMinPlausibleAngstrom - kPlausibleNoiseSigmas * noise;
    limits.angstromHigh = kMaxPlausibleAngstrom + kPlausibleNoiseSigmas * noise;
    for (std::size_t i : candidates)
        if (rows[i].angstrom < limits.angstromLow || rows[i].angstrom > limits.angstromHigh)
            flags[i] |= kAngstromImplausible;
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

double FlatOffsetResidual(const std::vector<double>& wavelengths, const std::vector<double>& aod, double alpha) {
    const double c = FlatOffset(wavelengths, aod, alpha);
    if (!valid(c)) return NAN;
    // beta from the same normal equations: the mean of (aod - c) / x weighted by x^2.
    double sxx = 0, sxy = 0;
    for (std::size_t k = 0; k < wavelengths.size(); ++k) {
        const double x = std::pow(wavelengths[k] / 1000, -alpha);
        sxx += x * x;
        sxy += x * (aod[k] - c);
    }
    const double beta = sxy / sxx;
    double sum = 0;
    for (std::size_t k = 0; k < wavelengths.size(); ++k) {
        const double e = aod[k] - (beta * std::pow(wavelengths[k] / 1000, -alpha) + c);
        sum += e * e;
    }
    return std::sqrt(sum / static_cast<double>(wavelengths.size()));
}

double PowerLawResidual(const std::vector<double>& wavelengths, const std::vector<double>& aod) {
    // Least squares of ln aod = ln beta - alpha ln lambda.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double n = static_cast<double>(wavelengths.size());
    for (std::size_t k = 0; k < wavelengths.size(); ++k) {
        if (!(aod[k] > 0)) return NAN;
        const double x = std::log(wavelengths[k]), y = std::log(aod[k]);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double det = n * sxx - sx * sx;
    if (!(std::fabs(det) > 0)) return NAN;
    const double slope = (n * sxy - sx * sy) / det;
    const double intercept = (sy - slope * sx) / n;
    double sum = 0;
    for (std::size_t k = 0; k < wavelengths.size(); ++k) {
        const double e = aod[k] - std::exp(intercept + slope * std::log(wavelengths[k]));
        sum += e * e;
    }
    return std::sqrt(sum / n);
}

std::vector<std::uint32_t> ScreenDirectDay(const std::vector<ScreeningRow>& rows, ScreeningLimits* applied) {
    ScreeningLimits limits;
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

    plausibilityTest(rows, inAirMass, flags, limits);
    std::erase_if(remaining, [&](std::size_t i) { return (flags[i] & kAngstromImplausible) != 0; });
    const std::vector<std::size_t> anchors = spectralTest(rows, withAerosol, remaining, flags, limits);
    std::erase_if(remaining, [&](std::size_t i) { return (flags[i] & (kSpectrallyFlat | kFlatIncrement)) != 0; });

    if (!stableDay) {
        smoothnessTest(rows, remaining, flags);
        threeSigmaTest(rows, remaining, flags);
    }

    // Released rows are screened rows of the day too.
    for (std::size_t i : releaseTriplets(rows, inAirMass, anchors, limits, flags)) remaining.push_back(i);

    if (remaining.size() < kMinPointsPerDay)
        for (std::size_t i : remaining) flags[i] |= kTooFewPoints;
    if (applied) *applied = limits;
    return flags;
}

std::vector<std::uint32_t> ScreenGlobalDay(const std::vector<ScreeningRow>& rows) {
    std::vector<std::uint32_t> flags(rows.size(), 0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].hasSpectrum) flags[i] |= kNoSpectrum;
        if (!(rows[i].elevationDeg >= kMinGlobalElevationDeg)) flags[i] |= kLowSun;
    }
    return flags;
}

}  // namespace products
