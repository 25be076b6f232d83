// What the tool writes from the half-days' regressions: the calibration
// history (one CSV line per half-day and channel) and the proposed
// calibration, the robust mean of the accepted factors over a period.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "langley_calibration.h"
#include "records/records.h"

namespace langley {

// Half-days whose accepted factors a half-day is compared with: those within
// this many days of it (own choice: a month of history, short against the
// drift of a filter, long enough to hold several clear half-days).
inline constexpr std::int64_t kNeighbourDays = 15;

// The history as CSV text: a header, then per half-day and channel
//   Date, Half day (morning/afternoon), Channel (nm), Points in range,
//   Points used, Slope, Factor, Uncertainty, Deviation (%), Water (cm),
//   Status ("accepted" or "rejected: <why>").
// Water is the half-day's column found by the water-vapour channel (empty
// when it found none).
// Deviation is the factor's departure from the median of the channel's
// other accepted factors within kNeighbourDays (empty without any): a
// Langley biased by a changing atmosphere that the objective criteria let
// through (aerosol rising or falling steadily over the half-day keeps the
// points on a line) shows here against the other half of the day and its
// neighbours. Slope is d ln(I / I_model) / d(abscissa), minus the fitted
// optical depth.
std::string HistoryCsv(const std::vector<HalfDay>& days);

// A period of site dates, both ends included, as yyyymmdd numbers (0: open).
struct Period {
    std::int64_t first = 0;
    std::int64_t last = 0;
    bool Contains(const HalfDay& day) const;
};

struct ProposedFactor {
    double factor = 0;        // robust mean of the accepted factors; the current factor when there are none
    double uncertainty = 0;   // standard uncertainty: statistical and systematic (aerosol_course.h) combined
    double statistical = 0;   // standard error of that mean (0 without accepted half-days)
    double systematic = 0;    // relative systematic standard uncertainty (0 until CarrySystematic)
    std::size_t halfDays = 0;  // accepted half-days in the period
    std::size_t outliers = 0;  // of those, left out of the mean as outliers
};

// Robust mean of the factors: the mean of those within
// kOutlierMads * 1.4826 * MAD of the median (MAD: median absolute
// deviation; 1.4826 * MAD estimates the standard deviation of normal data).
inline constexpr double kOutlierMads = 3;

struct Proposal {
    records::Calibration calibration;  // the current one with the proposed factors and the new Date
    std::vector<ProposedFactor> factors; // channel order
};

// The proposal from the accepted half-days of the period; Date is the last
// date of the half-days used (midnight UTC), or the current Date when none.
Proposal ProposeCalibration(const std::vector<HalfDay>& days, const records::Calibration& current,
                            const Period& period);

}  // namespace langley
