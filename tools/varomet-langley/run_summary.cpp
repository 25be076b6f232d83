/*
 * Writes the console report of a run: how many half-days were accepted or refused and why, a table
 * of evidence and factors per channel, and the verdict. RunSummary counts a half-day of the period
 * once, under a single class that RefusalClass derives from the channels' reason texts. The table
 * is printed even when the proposal is refused, so its numbers can be read beside the failed
 * rules.
 */
#include "run_summary.h"

#include <map>

#include <fmt/format.h>

namespace langley {

namespace {

std::string dateText(const HalfDay& d) { return fmt::format("{:04}-{:02}-{:02}", d.year, d.month, d.day); }

std::string periodText(std::int64_t first, std::int64_t last) {
    const auto date = [](std::int64_t d) {
        // Dates are packed as year, month and day digits: 20240315 splits into 2024, 03 and 15. A
        // zero stands for an open end.
        return d == 0 ? std::string("open") : fmt::format("{:04}-{:02}-{:02}", d / 10000, d / 100 % 100, d % 100);
    };
    return first == 0 && last == 0 ? "all data" : date(first) + " .. " + date(last);
}

constexpr const char* kDependent = "a channel it rests on was refused";

}  // namespace

// Matches on fragments of the reason text, so a change in the wording of those reasons must be
// repeated here. Text that matches none of them falls into the class of dependent channels.
std::string RefusalClass(const std::string& reason) {
    if (reason.find("points left") != std::string::npos) return "too few points left (clouds, a short half-day)";
    if (reason.find("residual scatter") != std::string::npos) return "residual scatter above the objective limit";
    if (reason.find("points span") != std::string::npos) return "too short an air-mass span";
    return kDependent;
}

std::string RunSummary(const std::vector<HalfDay>& days, const Period& period, const Proposal& proposal,
                       const EvidenceCheck& check, const std::vector<double>& current) {
    std::size_t inPeriod = 0, accepted = 0;
    // Being an ordered map, it lists the classes alphabetically, not by count.
    std::map<std::string, std::size_t> refused;
    for (const auto& d : days) {
        if (!period.Contains(d)) continue;
        ++inPeriod;
        // A half-day refused in some channel counts under its first reason
        // that is not a consequence of another channel's refusal.
        std::string why;
        for (const auto& c : d.channels) {
            if (c.accepted) continue;
            const std::string cls = RefusalClass(c.reason);
            // For channel classes in the order dependent, scatter, span, the half-day counts under
            // scatter: the first class of its own replaces the dependent one and is then kept.
            if (why.empty() || (why == kDependent && cls != kDependent)) why = cls;
        }
        if (why.empty()) {
            ++accepted;
        } else {
            ++refused[why];
        }
    }
    std::string out;
    out += fmt::format("half-days: {}", days.size());
    // The range comes from the first and last entries, so it is right only when the half-days are
    // in date order.
    if (!days.empty()) out += fmt::format(" ({} .. {})", dateText(days.front()), dateText(days.back()));
    out += fmt::format("; {} in the period ({})\n", inPeriod, periodText(period.first, period.last));
    out += fmt::format("  accepted in every channel     {:5}\n", accepted);
    for (const auto& [why, count] : refused) out += fmt::format("  refused: {:<42} {:5}\n", why, count);

    out += "  channel  accepted  days  outliers  scatter    trend   current    proposed   +-         change\n";
    for (std::size_t k = 0; k < proposal.factors.size() && k < check.channels.size(); ++k) {
        const auto& f = proposal.factors[k];
        const auto& e = check.channels[k];
        double wavelength = 0;
        for (const auto& d : days) {
            // The last half-day with a positive wavelength decides; without one the table shows 0
            // nm.
            if (k < d.channels.size() && d.channels[k].wavelength > 0) wavelength = d.channels[k].wavelength;
        }
        // Scatter and trend are fractions turned into percent, and the change is relative to the
        // current factor: 1.02 against 1.00 prints +2.000 %. The current factor must therefore not
        // be zero.
        out += fmt::format("  {:4.0f} nm  {:8}  {:4}  {:8}  {:5.2f} %  {:+6.2f} %  {:.6f}   {:.6f}   {:.6f}   {:+.3f} %\n",
                           wavelength, e.halfDays, e.days, f.outliers, e.scatter * 100, e.trend * 100, current[k],
                           f.factor, f.uncertainty, (f.factor / current[k] - 1) * 100);
    }
    // The verdict rests on the failure list alone, whose messages are printed unchanged.
    if (check.Passed()) {
        out += "proposal: every channel passes the evidence rules\n";
    } else {
        out += "NO CALIBRATION PROPOSED: the evidence rules failed:\n";
        for (const auto& f : check.failures) out += "  " + f + "\n";
    }
    return out;
}

}  // namespace langley
