#include "screening/coarse_arrival.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "screening/clear_baseline.h"

namespace screening {

namespace {

bool valid(double v) { return std::isfinite(v); }

constexpr std::uint32_t kLayerBits = kSpectrallyFlat | kFlatIncrement;

using Spectrum = std::array<double, kAodWavelengths.size()>;

// The episodes: [first, last] indices into withAerosol of rows carrying
// kLayerBits, a row joining the episode when it is at most
// kEpisodeJoinSeconds after the episode's last such row.
std::vector<std::pair<std::size_t, std::size_t>> layerEpisodes(const std::vector<ScreeningRow>& rows,
                                                               const std::vector<std::size_t>& withAerosol,
                                                               const std::vector<std::uint32_t>& flags) {
    std::vector<std::pair<std::size_t, std::size_t>> episodes;
    for (std::size_t k = 0; k < withAerosol.size(); ++k) {
        if (!(flags[withAerosol[k]] & kLayerBits)) continue;
        if (!episodes.empty() &&
            rows[withAerosol[k]].utcSeconds - rows[withAerosol[episodes.back().second]].utcSeconds <=
                kEpisodeJoinSeconds)
            episodes.back().second = k;
        else
            episodes.emplace_back(k, k);
    }
    return episodes;
}

// The clear sky before (or after) an episode, as the flat increment takes
// it: the mean AOD spectrum of the anchors within [from, to] whose exponent
// lies within kBaselineLowResidual of their upper envelope (cloud and a
// coarse mode only lower the exponent); none with fewer than
// kIncrementReferenceRows anchors.
std::optional<Spectrum> clearReference(const std::vector<ScreeningRow>& rows, const std::vector<std::size_t>& anchors,
                                       double from, double to) {
    auto usable = [&](const ScreeningRow& r) {
        return r.utcSeconds >= from && r.utcSeconds <= to &&
               std::all_of(kSpectralTestAods.begin(), kSpectralTestAods.end(),
                           [&](std::size_t w) { return valid(r.aod[w]); });
    };
    std::vector<std::pair<double, double>> points;
    for (std::size_t j : anchors)
        if (usable(rows[j])) points.emplace_back(0.0, rows[j].angstrom);
    if (points.size() < kIncrementReferenceRows) return std::nullopt;
    const double envelope = UpperEnvelopeAt(std::move(points), false);
    Spectrum sum{};
    std::size_t count = 0;
    for (std::size_t j : anchors) {
        const auto& r = rows[j];
        if (!usable(r) || r.angstrom < envelope - kBaselineLowResidual) continue;
        for (std::size_t w : kSpectralTestAods) sum[w] += r.aod[w];
        ++count;
    }
    if (count == 0) return std::nullopt;
    for (double& v : sum) v /= static_cast<double>(count);
    return sum;
}

// The Angstrom exponent of the mean AOD increment of the episode's flagged
// rows against the reference (least squares of ln increment against
// ln wavelength); NaN when an increment is not positive.
double incrementExponent(const std::vector<ScreeningRow>& rows, const std::vector<std::size_t>& withAerosol,
                         const std::vector<std::uint32_t>& flags, std::pair<std::size_t, std::size_t> episode,
                         const Spectrum& reference) {
    Spectrum sum{};
    std::size_t count = 0;
    for (std::size_t k = episode.first; k <= episode.second; ++k) {
        const auto& r = rows[withAerosol[k]];
        if (!(flags[withAerosol[k]] & kLayerBits) ||
            !std::all_of(kSpectralTestAods.begin(), kSpectralTestAods.end(),
                         [&](std::size_t w) { return valid(r.aod[w]); }))
            continue;
        for (std::size_t w : kSpectralTestAods) sum[w] += r.aod[w];
        ++count;
    }
    if (count == 0) return NAN;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t w : kSpectralTestAods) {
        const double increment = sum[w] / static_cast<double>(count) - reference[w];
        if (!(increment > 0)) return NAN;
        const double x = std::log(kAodWavelengths[w]), y = std::log(increment);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double n = static_cast<double>(kSpectralTestAods.size());
    return -(n * sxy - sx * sy) / (n * sxx - sx * sx);
}

// The running median of AOD(500) over the kArrivalSmoothRows rows centred
// on each row of withAerosol (those within half that many minutes).
std::vector<double> smoothedAod500(const std::vector<ScreeningRow>& rows, const std::vector<std::size_t>& withAerosol) {
    const std::size_t n = withAerosol.size(), half = kArrivalSmoothRows / 2;
    std::vector<double> smoothed(n, NAN), window;
    for (std::size_t k = 0; k < n; ++k) {
        const double t = rows[withAerosol[k]].utcSeconds;
        window.clear();
        for (std::size_t j = k >= half ? k - half : 0; j < n && j <= k + half; ++j)
            if (std::fabs(rows[withAerosol[j]].utcSeconds - t) <= static_cast<double>(half) * 60 + 30)
                window.push_back(rows[withAerosol[j]].aod[kAod500]);
        std::nth_element(window.begin(), window.begin() + window.size() / 2, window.end());
        smoothed[k] = window[window.size() / 2];
    }
    return smoothed;
}

// Whether the episode's AOD(500) increment changes by at most kMaxArrivalStep
// of its largest value over every kArrivalStepSeconds from
// kArrivalStepSeconds before the episode to as long after it.
bool arrivesSmoothly(const std::vector<ScreeningRow>& rows, const std::vector<std::size_t>& withAerosol,
                     const std::vector<double>& smoothed, std::pair<std::size_t, std::size_t> episode,
                     double reference500) {
    auto time = [&](std::size_t k) { return rows[withAerosol[k]].utcSeconds; };
    const std::size_t n = withAerosol.size();
    const double first = time(episode.first), last = time(episode.second);
    double plateau = 0;
    for (std::size_t k = 0; k < n; ++k)
        if (time(k) >= first - kEpisodeReferenceSeconds && time(k) <= last + kEpisodeReferenceSeconds)
            plateau = std::max(plateau, smoothed[k] - reference500);
    if (!(plateau > 0)) return false;
    double largestStep = 0;
    std::size_t j = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (time(k) < first - kArrivalStepSeconds || time(k) > last) continue;
        // The first row at least kArrivalStepSeconds later, if it is not much later.
        j = std::max(j, k);
        while (j < n && time(j) < time(k) + kArrivalStepSeconds) ++j;
        if (j == n) break;
        if (time(j) - time(k) > kArrivalStepSeconds + kEpisodeJoinSeconds) continue;
        largestStep = std::max(largestStep, std::fabs(smoothed[j] - smoothed[k]));
    }
    return largestStep <= kMaxArrivalStep * plateau;
}

}  // namespace

std::size_t ReleaseCoarseArrivals(const std::vector<ScreeningRow>& rows, const std::vector<std::size_t>& withAerosol,
                                  const std::vector<std::size_t>& anchors, std::vector<std::uint32_t>& flags) {
    const auto episodes = layerEpisodes(rows, withAerosol, flags);
    if (episodes.empty()) return 0;
    const std::vector<double> smoothed = smoothedAod500(rows, withAerosol);
    std::size_t released = 0;
    for (const auto& episode : episodes) {
        std::size_t flagged = 0;
        for (std::size_t k = episode.first; k <= episode.second; ++k) flagged += (flags[withAerosol[k]] & kLayerBits) != 0;
        const double first = rows[withAerosol[episode.first]].utcSeconds;
        const double last = rows[withAerosol[episode.second]].utcSeconds;
        if (flagged < kRunRows || last - first < kMinArrivalSeconds) continue;
        std::optional<Spectrum> reference =
            clearReference(rows, anchors, first - kIncrementReferenceSeconds, first - kIncrementGapSeconds);
        if (!reference)
            reference = clearReference(rows, anchors, last + kIncrementGapSeconds, last + kIncrementReferenceSeconds);
        if (!reference) continue;
        const double exponent = incrementExponent(rows, withAerosol, flags, episode, *reference);
        if (!(exponent >= kMinCoarseExponent)) continue;
        if (!arrivesSmoothly(rows, withAerosol, smoothed, episode, (*reference)[kAod500])) continue;
        for (std::size_t k = episode.first; k <= episode.second; ++k) {
            released += (flags[withAerosol[k]] & kLayerBits) != 0;
            flags[withAerosol[k]] &= ~kLayerBits;
        }
    }
    return released;
}

}  // namespace screening
