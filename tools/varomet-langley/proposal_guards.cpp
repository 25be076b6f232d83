/*
 * Judges whether the accepted half-days of a period can carry a calibration. CheckEvidence sorts
 * the accepted factors and their times by channel, evidenceOf reduces them to counts, robust
 * scatter and trend, and each broken rule becomes a message that starts with the channel's name.
 * Figures that too few values cannot support stay at 0, so the scatter and trend rules do not fire
 * on them.
 */
#include "proposal_guards.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>

#include <fmt/format.h>

namespace langley {

namespace {

constexpr double kMadToSigma = 1.4826;  // 1 / Phi^-1(3/4): MAD of normal data to its standard deviation

// Works on a copy, because the caller's factors must keep their order to stay paired with their
// times. The list must not be empty; an even count gives the mean of the two middle values.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Days since 1970-01-01 with the half-day as a fraction: the morning of 1970-01-02 is 1.25 and its
// afternoon 1.75.
double dayCount(const HalfDay& d) {
    const std::chrono::year_month_day ymd{std::chrono::year(static_cast<int>(d.year)),
                                          std::chrono::month(static_cast<unsigned>(d.month)),
                                          std::chrono::day(static_cast<unsigned>(d.day))};
    // Mornings a quarter day, afternoons three quarters into the date.
    return static_cast<double>(std::chrono::sys_days(ymd).time_since_epoch().count()) + (d.morning ? 0.25 : 0.75);
}

ChannelEvidence evidenceOf(const std::vector<double>& when, const std::vector<double>& factors) {
    ChannelEvidence e;
    e.halfDays = factors.size();
    std::set<long long> dates;
    // Rounding down drops the fraction, so a morning and an afternoon of one date count as one
    // day.
    for (double t : when) dates.insert(static_cast<long long>(std::floor(t)));
    e.days = dates.size();
    if (factors.size() < 2) return e;
    const double med = median(factors);
    std::vector<double> deviations;
    for (double f : factors) deviations.push_back(std::abs(f - med));
    // For factors 1.00, 1.01 and 1.02 the median is 1.01 and the median deviation 0.01, which
    // gives 1.4826 * 0.01 / 1.01, about 1.47 %. One outlier among many hardly moves it.
    e.scatter = kMadToSigma * median(deviations) / med;
    // Two distinct dates keep stt above zero and three values keep n - 2 at one or more; the
    // divisions below need both.
    if (factors.size() < 3 || e.days < 2) return e;
    // Least-squares line of factor / median against time.
    const double n = static_cast<double>(factors.size());
    double mt = 0, mf = 0;
    for (std::size_t i = 0; i < factors.size(); ++i) {
        mt += when[i] / n;
        mf += factors[i] / med / n;
    }
    double stt = 0, stf = 0;
    for (std::size_t i = 0; i < factors.size(); ++i) {
        stt += (when[i] - mt) * (when[i] - mt);
        stf += (when[i] - mt) * (factors[i] / med - mf);
    }
    const double slope = stf / stt;
    double ss = 0;
    for (std::size_t i = 0; i < factors.size(); ++i) {
        const double r = factors[i] / med - (mf + slope * (when[i] - mt));
        ss += r * r;
    }
    const double span = *std::max_element(when.begin(), when.end()) - *std::min_element(when.begin(), when.end());
    // The slope is per day, so a slope of 0.0001 over 20 days is a trend of 0.2 %.
    e.trend = slope * span;
    // Standard error of the slope from the residuals, with two degrees of freedom spent on the
    // line, scaled to the same span as the trend.
    e.trendSigma = std::sqrt(ss / (n - 2) / stt) * span;
    return e;
}

}  // namespace

EvidenceCheck CheckEvidence(const std::vector<HalfDay>& days, const Period& period, std::size_t channels,
                            std::size_t water, const EvidenceRules& rules) {
    EvidenceCheck check;
    std::vector<std::vector<double>> when(channels), factors(channels);
    for (const auto& d : days) {
        if (!period.Contains(d)) continue;
        for (const auto& c : d.channels) {
            if (!c.accepted || c.channel >= channels) continue;
            // Time and factor are appended together, so equal positions in the two lists belong to
            // one half-day.
            when[c.channel].push_back(dayCount(d));
            factors[c.channel].push_back(c.factor);
        }
    }
    for (std::size_t k = 0; k < channels; ++k) {
        const ChannelEvidence e = evidenceOf(when[k], factors[k]);
        check.channels.push_back(e);
        // Searches all half-days, not just those of the period, so that a channel without accepted
        // data can still be named by its wavelength; failing that, it is named by its number
        // counted from 1.
        const double wavelength = [&] {
            for (const auto& d : days) {
                if (k < d.channels.size() && d.channels[k].wavelength > 0) return d.channels[k].wavelength;
            }
            return 0.0;
        }();
        const std::string name = wavelength > 0 ? fmt::format("{:.0f} nm", wavelength) : fmt::format("channel {}", k + 1);
        const bool enough = e.halfDays >= rules.minHalfDays && e.days >= rules.minDays;
        if (!enough) {
            check.failures.push_back(fmt::format(
                "{}: too little evidence: {} accepted half-day(s) on {} day(s); at least {} on {} distinct days "
                "needed: add clear days (a longer --from/--to period, or --archive)",
                name, e.halfDays, e.days, rules.minHalfDays, rules.minDays));
        }
        // The scatter of a few half-days is still worth telling when it
        // is already too large; a trend is not.
        const double limit = k == water ? rules.maxWaterScatter : rules.maxScatter;
        if (e.scatter > limit) {
            check.failures.push_back(fmt::format(
                "{}: half-days disagree: robust scatter {:.2f} % above the {:.1f} % limit; choose a period of "
                "stable clear days (the history's Deviation column shows the outlying half-days)",
                name, e.scatter * 100, limit * 100));
        }
        // With the default rules a trend of 0.8 % +- 0.5 % passes, being within twice its error,
        // while 0.8 % +- 0.3 % is refused.
        if (enough && std::abs(e.trend) > rules.maxTrend && std::abs(e.trend) > kTrendSignificance * e.trendSigma) {
            check.failures.push_back(fmt::format(
                "{}: the factor moves {:+.2f} % (+- {:.2f} %) across the period, more than {:.1f} %: the "
                "instrument drifts; calibrate a shorter, recent period (--from/--to)",
                name, e.trend * 100, e.trendSigma * 100, rules.maxTrend * 100));
        }
    }
    return check;
}

}  // namespace langley
