/*
 * Builds the CSV text of a run's proposal, whether or not the evidence passed. ProposalCsv joins
 * factor, course evidence, wavelength and current factor by position, so the inputs must share one
 * channel order. The verdict depends on the failure list as a whole, while reasonsOf picks a
 * channel's own messages out of that list by their prefix.
 */
#include "proposal_file.h"

#include <fmt/format.h>

#include "outputs/csv_writer.h"

namespace langley {

namespace {

// The failures of one channel: those that begin with its name.
std::string reasonsOf(const std::vector<std::string>& failures, double wavelength) {
    // The prefix must match the failure messages letter for letter, rounding included: 869.6 gives
    // "870 nm: ", the form CheckEvidence writes.
    const std::string name = fmt::format("{:.0f} nm: ", wavelength);
    std::string out;
    for (const auto& f : failures) {
        if (f.compare(0, name.size(), name) != 0) continue;
        if (!out.empty()) out += " | ";
        out += f.substr(name.size());
    }
    return out;
}

}  // namespace

std::string ProposalFileName(std::int64_t serial) { return fmt::format("langley_proposal_SN{:03}.csv", serial); }

std::string ProposalCsv(const Proposal& proposal, const EvidenceCheck& check, const CourseCheck& course,
                        const std::vector<double>& wavelengths, const std::vector<double>& current) {
    std::string out =
        "Channel (nm),Current factor,Factor,Uncertainty,Statistical (%),Systematic (%),Half-days,Curvature,"
        "Curvature sigma,Morning - afternoon (%),Morning - afternoon sigma (%),Loading slope,Loading slope sigma,"
        "Proposal,Reasons\n";
    const auto& failures = check.failures;
    const bool proposed = failures.empty();
    // current has no bound of its own here, so it needs an entry for every channel reached.
    for (std::size_t k = 0; k < proposal.factors.size() && k < wavelengths.size(); ++k) {
        const ProposedFactor& f = proposal.factors[k];
        const CourseEvidence e = k < course.channels.size() ? course.channels[k] : CourseEvidence{};
        // The statistical part is in the factor's units and is divided by it, while the systematic
        // part is already relative: 0.002 on a factor of 1.6 gives 0.1250 %.
        outputs::AppendCsvLine(
            out, {fmt::format("{:.0f}", wavelengths[k]), fmt::format("{:.6f}", current[k]),
                  fmt::format("{:.6f}", f.factor), fmt::format("{:.6f}", f.uncertainty),
                  fmt::format("{:.4f}", f.factor > 0 ? f.statistical / f.factor * 100 : 0),
                  fmt::format("{:.4f}", f.systematic * 100), fmt::format("{}", f.halfDays),
                  fmt::format("{:.3e}", e.curvature), fmt::format("{:.3e}", e.curvatureSigma),
                  fmt::format("{:.4f}", e.split * 100), fmt::format("{:.4f}", e.splitSigma * 100),
                  fmt::format("{:.4f}", e.loading), fmt::format("{:.4f}", e.loadingSigma),
                  proposed ? "proposed" : "refused", reasonsOf(failures, wavelengths[k])});
    }
    return out;
}

}  // namespace langley
