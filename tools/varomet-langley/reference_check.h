// The proposal against an independent calibration: the test that sees the
// course no test on the period's own data can.
//
// An aerosol course proportional to 1 / m (cos z; a noon-peaked cycle comes
// close to it over air masses 2-6) keeps every Langley plot straight and
// moves every intercept by s_k B, s_k = (lambda_k / 500 nm)^-alpha the
// aerosol's spectral shape and B the same on every half-day: the factors
// of a period with a repeating noon-peaked cycle of +0.01 come out 0.5-1.3 %
// high with a scatter of 0.05 %. A calibration error does not follow the
// aerosol's spectral shape: each filter ages, is cleaned or is replaced on
// its own, and a window's soiling is grey. So the offsets of the proposal
// from the calibration expected for the period,
//   e_k = ln(F_proposed,k / F_expected,k),
// are fitted as e_k = g + B s_k + r_k by generalised least squares, where
// r_k is the expected calibration's random error per channel (its
// declared uncertainty, the proposal's statistical one and the method's
// floor) and g a grey
// change the reference's age allows (its drift since its date,
// calibration_history/daily_calibration.h: kAssumedDriftPerYear per year)
// taken as a Gaussian prior, so that a recent reference leaves no room for
// a grey change and an old one leaves g free. B is the aerosol course's
// share (alpha: the period's Angstrom exponent from the Langley slopes).
//
// The expected calibration: from the station's calibration history
// (STATION/calibrations/calibrations_SN<serial>.csv) for the period's middle
// day, its factors and declared uncertainty; without one, the station's
// calibration file with kDefaultCalibrationUncertainty.
//
// Refused: |B| beyond 2 standard errors, the offsets consistent with that
// shape (chi-square per degree of freedom at most kMaxShapeChi2) and
// |B| s_k beyond kMaxSystematic in some channel. The systematic bound it
// gives the proposal in channel k is s_k (B^2 + sigma_B^2)^(1/2), sigma_B
// widened by the square root of chi-square per degree of freedom when the
// offsets are not consistent with any aerosol (the reference then
// disagrees for another reason: the note names it).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "calibration_history.h"
#include "langley_calibration.h"
#include "langley_point.h"
#include "records/records.h"

namespace langley {

// Significance of the aerosol's share before it counts (own choice,
// together with the size limit: a clean period against a reference of 0.2 %
// is refused by chance in about 5 % of the runs; 3 standard errors would let
// a noon-peaked cycle of +0.0025 through, 0.33 % off at 420 nm).
inline constexpr double kReferenceSignificance = 2;
// Offsets consistent with an aerosol's shape: chi-square per degree of
// freedom of the fit at most this (own choice: 3 keeps a random pattern of
// filters aged apart from an aerosol's smooth one at 0.2 % references).
inline constexpr double kMaxShapeChi2 = 3;

struct Reference {
    std::vector<double> factors;  // channel order
    std::vector<double> random;   // relative standard uncertainty per channel
    double grey = 0;              // relative standard uncertainty of a change common to every channel
    std::string source;           // where it comes from, for the summary
};

// The expected calibration for the site day (days since 1970-01-01) from
// the station's history, or from its calibration file; a note when the
// history is present but cannot be read.
Reference ReferenceFor(const std::filesystem::path& station, const records::Calibration& calibration,
                       std::int64_t day, std::string& note);

struct ReferenceEvidence {
    bool tested = false;
    double alpha = 0;                 // the Angstrom exponent of the shape
    double share = 0, shareSigma = 0; // B and its standard error (ln units at 500 nm)
    double chi2 = 0;                  // per degree of freedom
    std::vector<double> offset;       // e_k
    std::vector<double> systematic;   // per channel, relative
    std::vector<std::string> failures;
};

// The test of the proposal's factors against the reference, on the
// channels with accepted half-days.
ReferenceEvidence CheckAgainstReference(const Proposal& proposal, const Reference& reference,
                                        const std::vector<HalfDay>& days, const Period& period,
                                        const ChannelRoles& roles);

// The console lines of the comparison.
std::string ReferenceSummary(const ReferenceEvidence& evidence, const Reference& reference);

// The site day in the middle of the period's accepted half-days (0: none).
std::int64_t MiddleDay(const std::vector<HalfDay>& days, const Period& period);

}  // namespace langley
