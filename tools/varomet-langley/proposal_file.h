// langley_proposal_SN<serial>.csv: per channel what a run proposes (or would
// have proposed) and what it rests on, written on every run, so that the
// operator has the uncertainty to enter in the station's calibration index
// and sees the reason of a refusal beside the numbers.
//
// A header, then one line per channel:
//   Channel (nm), Current factor, Factor, Uncertainty, Statistical (%),
//   Systematic (%), Half-days, Curvature, Curvature sigma,
//   Morning - afternoon (%), Morning - afternoon sigma (%),
//   Loading slope, Loading slope sigma, Proposal, Reasons
// Factor is the robust mean of the period's accepted factors, Uncertainty
// its standard uncertainty (absolute, statistical and systematic
// combined); Statistical and Systematic are its two parts relative to the
// factor. Curvature (per air mass squared) is the half-days' mean
// quadratic coefficient; Morning - afternoon the mornings' mean ln F minus
// the afternoons'; Loading slope d ln F / d AOD(500) (aerosol_course.h).
// Proposal is "proposed" or "refused" (the same on every line: a proposal
// is all channels or none); Reasons the channel's failed rules (check's
// failures, the aerosol course's among them), separated by " | ".
#pragma once

#include <string>
#include <vector>

#include "aerosol_course.h"
#include "calibration_history.h"
#include "proposal_guards.h"

namespace langley {

std::string ProposalFileName(std::int64_t serial);

std::string ProposalCsv(const Proposal& proposal, const EvidenceCheck& check, const CourseCheck& course,
                        const std::vector<double>& wavelengths, const std::vector<double>& current);

}  // namespace langley
