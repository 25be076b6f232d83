// The one-screen summary a calibration run prints: the half-days of the
// period accepted and refused (by reason), per channel the evidence the
// proposal rests on, the proposed factor and its change against the current
// one, and whether the proposal was written.
#pragma once

#include <string>
#include <vector>

#include "calibration_history.h"
#include "langley_calibration.h"
#include "proposal_guards.h"

namespace langley {

// The reason class of a refused channel's reason text (objective_fit.h and
// langley_calibration.cpp write them).
std::string RefusalClass(const std::string& reason);

// The summary text; current are the factors of the station's calibration.
std::string RunSummary(const std::vector<HalfDay>& days, const Period& period, const Proposal& proposal,
                       const EvidenceCheck& check, const std::vector<double>& current);

}  // namespace langley
