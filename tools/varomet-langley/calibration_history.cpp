/*
 * Turns fitted half-days into a CSV history and a proposed set of calibration factors. HistoryCsv
 * writes one line per half-day and channel, rejected ones included, with the deviation from
 * neighbouring half-days that deviations() computes beforehand. ProposeCalibration gathers the
 * accepted factors of a period by channel, averages each channel through robustMean and puts the
 * results into a copy of the current calibration. The history needs the half-days in time order;
 * the proposal finds its latest day by comparing dates.
 */
#include "calibration_history.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "outputs/csv_writer.h"

namespace langley {

namespace {

constexpr double kMadToSigma = 1.4826;  // 1 / Phi^-1(3/4): MAD of normal data to its standard deviation

// 2024-03-07 becomes 20240307: the numbers order as dates do, but their differences are not days
// (31 January to 1 February gives 70), which is why the neighbour window uses dayCount.
std::int64_t dateNumber(const HalfDay& d) { return d.year * 10000 + d.month * 100 + d.day; }

// Takes a copy because it sorts. v must not be empty: n = 0 would index before the start, so
// callers check first.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

ProposedFactor robustMean(const std::vector<double>& factors) {
    ProposedFactor p;
    p.halfDays = factors.size();
    const double med = median(factors);
    std::vector<double> deviations;
    for (double f : factors) deviations.push_back(std::abs(f - med));
    const double limit = kOutlierMads * kMadToSigma * median(deviations);
    std::vector<double> kept;
    for (double f : factors) {
        // When more than half the factors are equal, the limit is 0 and <= still keeps those at
        // the median; with < none would be left and the mean would divide by zero.
        if (std::abs(f - med) <= limit) kept.push_back(f);
    }
    p.outliers = factors.size() - kept.size();
    double sum = 0;
    for (double f : kept) sum += f;
    p.factor = sum / static_cast<double>(kept.size());
    if (kept.size() > 1) {
        double ss = 0;
        for (double f : kept) ss += (f - p.factor) * (f - p.factor);
        // Standard error of the mean: for 1.00 and 1.02, ss is 0.0002 and the result is
        // sqrt(0.0002 / 1 / 2) = 0.01. A single kept factor has no scatter to measure and skips
        // this.
        p.statistical = std::sqrt(ss / static_cast<double>(kept.size() - 1) / static_cast<double>(kept.size()));
        p.uncertainty = p.statistical;
    }
    return p;
}

std::int64_t dayCount(const HalfDay& d) {
    const std::chrono::year_month_day ymd{std::chrono::year(static_cast<int>(d.year)),
                                          std::chrono::month(static_cast<unsigned>(d.month)),
                                          std::chrono::day(static_cast<unsigned>(d.day))};
    return std::chrono::sys_days(ymd).time_since_epoch().count();
}

// Per half-day and channel: the deviation (%) of its factor from the median
// of the other accepted factors of the channel within kNeighbourDays.
std::vector<std::vector<std::optional<double>>> deviations(const std::vector<HalfDay>& days) {
    std::vector<std::int64_t> when;
    for (const auto& d : days) when.push_back(dayCount(d));
    std::vector<std::vector<std::optional<double>>> out(days.size());
    std::size_t lo = 0;  // days are in time order: a sliding window
    for (std::size_t i = 0; i < days.size(); ++i) {
        while (when[lo] < when[i] - kNeighbourDays) ++lo;
        out[i].resize(days[i].channels.size());
        for (std::size_t k = 0; k < days[i].channels.size(); ++k) {
            std::vector<double> others;
            for (std::size_t j = lo; j < days.size() && when[j] <= when[i] + kNeighbourDays; ++j) {
                // The other half of the same day counts as a neighbour. Only accepted factors
                // enter the median, though half-day i itself may be rejected and still get a
                // deviation.
                if (j != i && k < days[j].channels.size() && days[j].channels[k].accepted) {
                    others.push_back(days[j].channels[k].factor);
                }
            }
            if (!others.empty() && !days[i].channels[k].x.empty()) {
                out[i][k] = (days[i].channels[k].factor / median(others) - 1) * 100;
            }
        }
    }
    return out;
}

}  // namespace

std::string HistoryCsv(const std::vector<HalfDay>& days) {
    std::string out =
        "Date,Half day,Channel (nm),Points in range,Points used,Slope,Factor,Uncertainty,Deviation (%),Water (cm),Status\n";
    const auto deviation = deviations(days);
    for (std::size_t i = 0; i < days.size(); ++i) {
        const HalfDay& d = days[i];
        for (const auto& c : d.channels) {
            const bool fitted = !c.x.empty();
            // deviations() fills its rows by position in d.channels, so c.channel has to equal
            // that position.
            const auto& dev = deviation[i][c.channel];
            outputs::AppendCsvLine(
                out, {fmt::format("{:04}-{:02}-{:02}", d.year, d.month, d.day), d.morning ? "morning" : "afternoon",
                      fmt::format("{:.0f}", c.wavelength), fmt::format("{}", c.x.size()), fmt::format("{}", c.used),
                      fitted ? fmt::format("{:.6f}", c.slope) : "", fitted ? fmt::format("{:.6f}", c.factor) : "",
                      fitted ? fmt::format("{:.6f}", c.uncertainty) : "", dev ? fmt::format("{:.3f}", *dev) : "",
                      d.waterColumn > 0 ? fmt::format("{:.3f}", d.waterColumn) : "",
                      c.accepted ? "accepted" : "rejected: " + c.reason});
        }
    }
    return out;
}

bool Period::Contains(const HalfDay& day) const {
    const std::int64_t d = dateNumber(day);
    // Both ends are inclusive, and a bound of 0 leaves that end open.
    return (first == 0 || d >= first) && (last == 0 || d <= last);
}

Proposal ProposeCalibration(const std::vector<HalfDay>& days, const records::Calibration& current,
                            const Period& period) {
    Proposal proposal;
    proposal.calibration = current;
    const std::size_t n = current.CalibrationFactors.size();
    std::vector<std::vector<double>> accepted(n);
    const HalfDay* lastUsed = nullptr;
    for (const auto& d : days) {
        if (!period.Contains(d)) continue;
        for (const auto& c : d.channels) {
            if (!c.accepted || c.channel >= n) continue;
            accepted[c.channel].push_back(c.factor);
            // Keeps the latest day with an accepted factor, even one that robustMean then drops as
            // an outlier; it dates the proposal.
            if (lastUsed == nullptr || dateNumber(d) > dateNumber(*lastUsed)) lastUsed = &d;
        }
    }
    for (std::size_t k = 0; k < n; ++k) {
        if (accepted[k].empty()) {
            // Zero half-days mark a channel without accepted factors: the current factor stays,
            // and CarrySystematic passes over it.
            proposal.factors.push_back({current.CalibrationFactors[k], 0, 0, 0});
        } else {
            proposal.factors.push_back(robustMean(accepted[k]));
            proposal.calibration.CalibrationFactors[k] = proposal.factors.back().factor;
        }
    }
    if (lastUsed != nullptr) {
        proposal.calibration.Date = records::DateTime::FromFields(lastUsed->year, lastUsed->month, lastUsed->day, 0, 0, 0);
    }
    return proposal;
}

}  // namespace langley
