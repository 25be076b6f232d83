/*
 * Compares a proposal with the calibration expected for the middle of its period, to find offsets
 * that follow an aerosol's spectral shape. MiddleDay gives the day, ReferenceFor the expected
 * factors and their errors for that day, and CheckAgainstReference fits the offsets and derives
 * both the systematic bounds and the refusals. ReferenceSummary then prints the result. Errors
 * common to all channels travel separately from the errors of single channels, because the fit
 * treats them differently.
 */
#include "reference_check.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <variant>

#include <fmt/format.h>

#include "aerosol_course.h"
#include "calibration_history/calibration_index.h"
#include "calibration_history/daily_calibration.h"

namespace langley {

namespace {

constexpr double kDaysPerYear = 365.25;
// Angstrom exponent of the shape when the period's slopes give none
// (a clean continental or marine mix; own choice).
constexpr double kDefaultAlpha = 1.3;

std::int64_t dayNumberOf(std::int64_t year, std::int64_t month, std::int64_t day) {
    const std::chrono::year_month_day ymd{std::chrono::year(static_cast<int>(year)),
                                          std::chrono::month(static_cast<unsigned>(month)),
                                          std::chrono::day(static_cast<unsigned>(day))};
    return std::chrono::sys_days(ymd).time_since_epoch().count();
}

// The median Angstrom exponent of the period's half-days between the
// shortest and the longest aerosol channel's Langley optical depths.
double periodAlpha(const std::vector<HalfDay>& days, const Period& period, const ChannelRoles& roles) {
    if (roles.aerosol.size() < 2) return kDefaultAlpha;
    const std::size_t a = roles.aerosol.front(), b = roles.aerosol.back();
    std::vector<double> alphas;
    for (const auto& d : days) {
        if (!period.Contains(d) || d.channels.size() <= std::max(a, b)) continue;
        const auto &ca = d.channels[a], &cb = d.channels[b];
        // The logarithm below needs positive optical depths, which are the negated slopes; written
        // this way the test also drops NaN.
        if (!ca.accepted || !cb.accepted || !(-ca.slope > 0) || !(-cb.slope > 0)) continue;
        // The signs of the two slopes cancel in the ratio. Depths of 0.20 at 440 nm and 0.10 at
        // 870 nm give 0.693 / 0.682, an exponent of about 1.02.
        alphas.push_back(-std::log(cb.slope / ca.slope) / std::log(cb.wavelength / ca.wavelength));
    }
    if (alphas.empty()) return kDefaultAlpha;
    std::sort(alphas.begin(), alphas.end());
    // An even count takes the upper of the two middle values: the third of four.
    return alphas[alphas.size() / 2];
}

// <a, b> under the inverse of diag(d) + grey^2 * 1 1^T (Sherman-Morrison).
double product(const std::vector<double>& a, const std::vector<double>& b, const std::vector<double>& d,
               double grey2) {
    // Four sums replace building and inverting the matrix. The first term is the ordinary weighted
    // product, and the second takes away what a change common to the channels could explain; with
    // grey2 at 0 it vanishes. The variances in d must be positive. For two channels with a, b and
    // d all ones and grey2 = 1, the result is 2 - 4 / 3 = 0.667.
    double ab = 0, sa = 0, sb = 0, s1 = 0;
    for (std::size_t k = 0; k < d.size(); ++k) {
        ab += a[k] * b[k] / d[k];
        sa += a[k] / d[k];
        sb += b[k] / d[k];
        s1 += 1 / d[k];
    }
    return ab - grey2 * sa * sb / (1 + grey2 * s1);
}

}  // namespace

std::int64_t MiddleDay(const std::vector<HalfDay>& days, const Period& period) {
    std::int64_t first = 0, last = 0;
    for (const auto& d : days) {
        if (!period.Contains(d)) continue;
        // One accepted channel is enough for a half-day to count towards the middle.
        const bool any = std::any_of(d.channels.begin(), d.channels.end(), [](const auto& c) { return c.accepted; });
        if (!any) continue;
        const std::int64_t n = dayNumberOf(d.year, d.month, d.day);
        // Zero marks a bound not yet set, so without any accepted half-day the function returns 0.
        if (first == 0 || n < first) first = n;
        if (last == 0 || n > last) last = n;
    }
    // Integer division rounds the half span down: days 100 and 105 give 102.
    return first + (last - first) / 2;
}

// Prefers the station's history and falls through to the calibration file when the index is
// absent, cannot be read, or has no calibration in force with an uncertainty for every channel.
// The note is set just for the unreadable case.
Reference ReferenceFor(const std::filesystem::path& station, const records::Calibration& calibration,
                       std::int64_t day, std::string& note) {
    const std::size_t channels = calibration.CalibrationFactors.size();
    const auto folder = station / "calibrations";
    std::error_code ec;
    // With the error code passed in, a failed look at the folder counts as no history instead of
    // throwing.
    if (std::filesystem::exists(folder / calibration_history::IndexFileName(calibration.SerialNumber), ec)) {
        auto read = calibration_history::ReadCalibrationHistory(folder, calibration.SerialNumber, channels);
        if (auto* e = std::get_if<records::Error>(&read)) {
            note = "the calibration history cannot be read (" + e->text + "); the station's calibration file is the "
                   "reference";
        } else {
            const auto& history = std::get<std::vector<calibration_history::DatedCalibration>>(read);
            const auto ofDay = calibration_history::CalibrationOfDay(history, day);
            if (ofDay.inForce && ofDay.uncertainty.size() == channels) {
                Reference r;
                r.factors = ofDay.calibration.CalibrationFactors;
                r.random = ofDay.uncertainty;
                r.source = "the calibration history for " + calibration_history::DayText(day) + " (" +
                           calibration_history::BasisText(ofDay) + ")";
                // Between calibrations that were interpolated, grey stays 0 and the fit allows no
                // common change. Otherwise the channel errors come from the calibration in force
                // itself, and its age goes into grey.
                if (ofDay.basis != calibration_history::Basis::Interpolated) {
                    // The drift since the calibration in force is common to every channel.
                    const auto& inForce = history[*ofDay.inForce];
                    r.random = inForce.uncertainty;
                    r.grey = calibration_history::kAssumedDriftPerYear *
                             std::abs(static_cast<double>(day - inForce.day)) / kDaysPerYear;
                }
                return r;
            }
        }
    }
    Reference r;
    r.factors = calibration.CalibrationFactors;
    r.random.assign(channels, calibration_history::kDefaultCalibrationUncertainty);
    const std::int64_t dated = dayNumberOf(calibration.Date.Year(), calibration.Date.Month(), calibration.Date.Day());
    // The day may lie before or after the file's date, so the distance counts without sign; half a
    // year gives half of the yearly drift.
    r.grey = calibration_history::kAssumedDriftPerYear * std::abs(static_cast<double>(day - dated)) / kDaysPerYear;
    r.source = "the station's calibration file";
    return r;
}

// Fits one aerosol-shaped share to the log offsets by generalised least squares. The lists e, s
// and d hold the usable channels packed together, and used leads from their positions back to
// channel numbers. Channels left out keep an offset and a bound of 0, so the output lists stay in
// channel order.
ReferenceEvidence CheckAgainstReference(const Proposal& proposal, const Reference& reference,
                                        const std::vector<HalfDay>& days, const Period& period,
                                        const ChannelRoles& roles) {
    ReferenceEvidence out;
    const std::size_t n = proposal.factors.size();
    out.offset.assign(n, 0);
    out.systematic.assign(n, 0);
    out.alpha = periodAlpha(days, period, roles);
    std::vector<std::size_t> used;
    std::vector<double> e, s, d;
    for (std::size_t k = 0; k < n && k < reference.factors.size() && k < roles.wavelengths.size(); ++k) {
        const ProposedFactor& f = proposal.factors[k];
        if (f.halfDays == 0 || !(reference.factors[k] > 0)) continue;
        out.offset[k] = std::log(f.factor / reference.factors[k]);
        used.push_back(k);
        e.push_back(out.offset[k]);
        // The shape is 1 at 500 nm, so the fitted share reads as the offset there. With an
        // exponent of 1.3 it falls to about 0.41 at 1000 nm.
        s.push_back(std::pow(roles.wavelengths[k] / 500, -out.alpha));
        // The proposal's own error: its statistical part and the method's
        // floor (which also keeps a reference declared exact from weighing
        // infinitely).
        const double statistical = f.statistical / f.factor;
        d.push_back(reference.random[k] * reference.random[k] + statistical * statistical +
                    kMethodFloor * kMethodFloor);
    }
    // The share takes one degree of freedom and the grey change up to one more, so three channels
    // leave at least one for chi-square. With fewer, the result stays untested and the bounds stay
    // 0.
    if (used.size() < 3) return out;
    const double grey2 = reference.grey * reference.grey;
    const double ss = product(s, s, d, grey2);
    if (!(ss > 0)) return out;
    out.tested = true;
    // The generalised least-squares estimate; its variance is 1 / ss, from which the next line
    // takes the standard error.
    out.share = product(s, e, d, grey2) / ss;
    out.shareSigma = 1 / std::sqrt(ss);
    std::vector<double> r(e.size());
    for (std::size_t i = 0; i < e.size(); ++i) r[i] = e[i] - out.share * s[i];
    double s1 = 0;
    for (double x : d) s1 += 1 / x;
    // A Gaussian prior uses up only part of a degree of freedom: grey2 * s1 = 1 gives 0.5, which
    // leaves 3.5 for five channels.
    const double greyFreedom = grey2 * s1 / (1 + grey2 * s1);  // 0: no grey change allowed, 1: free
    const double freedom = static_cast<double>(e.size()) - 1 - greyFreedom;
    out.chi2 = product(r, r, d, grey2) / freedom;
    // The error is widened just when the aerosol shape fits badly. A share of 0.003 +- 0.002 with
    // chi-square 4 gets a doubled error, and the bound becomes hypot(0.003, 0.004) = 0.005.
    const double widen = out.chi2 > kMaxShapeChi2 ? std::sqrt(out.chi2) : 1;
    const double bound = std::hypot(out.share, out.shareSigma * widen);
    double worst = 0;
    for (std::size_t i = 0; i < used.size(); ++i) {
        out.systematic[used[i]] = s[i] * bound;
        worst = std::max(worst, s[i] * std::abs(out.share));
    }
    // Refusal takes a significant share, a good fit to the shape and a shift that is too large in
    // some channel. The size test uses the share alone, not the widened bound; a bad fit thus
    // raises the bounds without refusing.
    if (std::abs(out.share) > kReferenceSignificance * out.shareSigma && out.chi2 <= kMaxShapeChi2 &&
        worst > kMaxSystematic) {
        for (std::size_t i = 0; i < used.size(); ++i) {
            // Names just the channels whose own shift is over the limit; since worst is over it,
            // there is at least one.
            if (s[i] * std::abs(out.share) <= kMaxSystematic) continue;
            out.failures.push_back(fmt::format(
                "{:.0f} nm: aerosol course: the factors moved from {} with the aerosol's spectral shape "
                "(Angstrom exponent {:.2f}; {:+.2f} % +- {:.2f} % at 500 nm, {:+.2f} % here), as a noon-peaked "
                "aerosol cycle moves them and no calibration change does; calibrate a period of steadier aerosol",
                roles.wavelengths[used[i]], reference.source, out.alpha, out.share * 100, out.shareSigma * 100,
                s[i] * out.share * 100));
        }
    }
    return out;
}

std::string ReferenceSummary(const ReferenceEvidence& evidence, const Reference& reference) {
    if (!evidence.tested) return "  reference: too few channels to compare with " + reference.source + "\n";
    std::string out = fmt::format(
        "  reference: {}; aerosol-shaped share (Angstrom exponent {:.2f}) {:+.3f} % +- {:.3f} % at 500 nm, "
        "chi-square {:.2f} per degree of freedom\n  offsets (%):",
        reference.source, evidence.alpha, evidence.share * 100, evidence.shareSigma * 100, evidence.chi2);
    // Offsets and bounds are listed in channel order, and channels left out of the fit show as 0.
    for (double e : evidence.offset) out += fmt::format(" {:+.3f}", e * 100);
    out += "\n  bound (%):  ";
    for (double b : evidence.systematic) out += fmt::format(" {:.3f}", b * 100);
    return out + "\n";
}

}  // namespace langley
