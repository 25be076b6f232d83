#include "screening/cloud_screening.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "screening/clear_baseline.h"
#include "screening/coarse_arrival.h"
#include "screening/spectral_test.h"

namespace screening {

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
                 const ScreeningLimits& limits, std::vector<std::uint32_t>& flags) {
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
            if (hi - lo >= std::max({kTripletAbsolute, kTripletRelative * sum / 3,
                                     kTripletNoiseSigmas * limits.aodNoise[w]}))
                return false;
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
                    const ScreeningLimits& limits, std::vector<std::uint32_t>& flags) {
    const double noiseLimit = kSmoothnessNoiseSigmas * std::sqrt(1.5) * limits.aodNoise[kAod500];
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
            const double excess =
                std::fabs(b.aod[kAod500] - line) / std::max(kMaxAodChangePerMinute * (span / 120), noiseLimit);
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

// The bits by which a row is cloud in its own right (not through a triplet).
constexpr std::uint32_t kOwnCloudBits = kSpectrallyFlat | kFlatIncrement | kAngstromImplausible;

// Whether the AOD of rows `at` varies by less than the triplet limits at the
// wavelengths from `firstWavelength` on (a single row: trivially).
bool withinTripletLimits(const std::vector<ScreeningRow>& rows, const std::vector<std::size_t>& at,
                         std::size_t firstWavelength, const ScreeningLimits& limits) {
    for (std::size_t w = firstWavelength; w < kAodWavelengths.size(); ++w) {
        double lo = INFINITY, hi = -INFINITY, sum = 0;
        for (std::size_t i : at) {
            const double v = rows[i].aod[w];
            if (!valid(v)) return false;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            sum += v;
        }
        const double limit = std::max({kTripletAbsolute, kTripletRelative * sum / static_cast<double>(at.size()),
                                       kTripletNoiseSigmas * limits.aodNoise[w]});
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
        const double own = SlantOffset(rows[i], ClearBaseline(rows, anchors, rows[i].utcSeconds)).first;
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
            explained = (notCloud.size() < 3 && withinTripletLimits(rows, notCloud, 0, limits)) ||
                        withinTripletLimits(rows, all, kTripletReleaseFirstWavelength, limits);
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
    const double noise = RowNoise(rows, candidates, alpha);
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
    for (std::size_t w = 0; w < kAodWavelengths.size(); ++w) {
        std::vector<double> aod;
        for (std::size_t i : inAirMass) aod.push_back(rows[i].aod[w]);
        limits.aodNoise[w] = RowNoise(rows, inAirMass, aod);
    }
    tripletTest(rows, inAirMass, limits, flags);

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
    const std::vector<std::size_t> anchors = SpectralTest(rows, withAerosol, remaining, flags, limits);
    ReleaseCoarseArrivals(rows, withAerosol, anchors, flags);
    std::erase_if(remaining, [&](std::size_t i) { return (flags[i] & (kSpectrallyFlat | kFlatIncrement)) != 0; });

    if (!stableDay) {
        smoothnessTest(rows, remaining, limits, flags);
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

}  // namespace screening
