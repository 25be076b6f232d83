#include "screening/spectral_test.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "screening/aerosol_fits.h"
#include "screening/clear_baseline.h"

namespace screening {

namespace {

bool valid(double v) { return std::isfinite(v); }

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
        const double baseline = baselines[k] = ClearBaseline(rows, anchors, r.utcSeconds);
        std::vector<double> aod;
        for (std::size_t w : kSpectralTestAods) aod.push_back(r.aod[w]);
        const double c = FlatOffset(wavelengths, aod, baseline);
        slant[k] = c * r.airMass;
        const double shifted = FlatOffset(wavelengths, aod, baseline + kBaselineExponentUncertainty);
        if (valid(shifted)) uncertain[k] = kBaselineUncertaintyFactor * std::fabs(shifted - c) * r.airMass;
    }
    const double noise = RowNoise(rows, withAerosol, slant);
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
        return SingleLawFitsBetter(meanRow, alpha);
    };
    auto grey = [&](std::size_t k, double from, double to) {
        const auto& r = rows[withAerosol[k]];
        std::vector<std::pair<double, double>> points;
        for (std::size_t j : anchors)
            if (rows[j].utcSeconds >= from && rows[j].utcSeconds <= to) points.emplace_back(0.0, rows[j].angstrom);
        if (points.size() < kIncrementReferenceRows) return false;
        const double envelope = UpperEnvelopeAt(std::move(points), false);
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
            singles += SingleLawFitsBetter(near, envelope);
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
        // Steep one way only: falling toward the infrared is fine aerosol; rising a little is cloud.
        const double fall = median[kSpectralTestAods.front()] - median[kSpectralTestAods.back()];
        return mean * r.airMass > limits.runLimit && fall < kIncrementFlatness * mean &&
               -fall < kIncrementMaxRise * mean && !meanFitsOneLaw(k, envelope);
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
        return Reference{t, UpperEnvelopeAt(std::move(points), false)};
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
        const auto [own, ownUncertain] = SlantOffset(rows[withAerosol[k]], baselineAt(k));
        if (!valid(own) || !(own > kRunOwnShare * limits.runLimit)) return false;
        std::vector<double> run;
        double sumUncertain = 0;
        std::size_t singles = 0;  // rows of the run that one Angstrom law fits much better
        for (std::size_t j = k >= half ? k - half : 0; j < n && j <= k + half; ++j) {
            if (std::fabs(time(j) - time(k)) > half * kMaxTripletGapSeconds) continue;
            const auto [c, u] = SlantOffset(rows[withAerosol[j]], baselineAt(j));
            if (!valid(c)) continue;
            run.push_back(c);
            sumUncertain += u;
            singles += SingleLawFitsBetter(rows[withAerosol[j]], baselineAt(j));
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

}  // namespace

std::vector<std::size_t> SpectralTest(const std::vector<ScreeningRow>& rows,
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

}  // namespace screening
