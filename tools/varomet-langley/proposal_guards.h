// The evidence a proposed calibration needs. A Langley calibration is only
// as good as the half-days behind it: one day's morning and afternoon share
// that day's atmosphere (a haze that builds over the afternoon biases the
// afternoon, and nothing shows it without other days), a period whose
// half-days disagree holds an atmosphere the regressions did not see, and a
// period over which the factors move gives a mean that holds on no day of
// it. Aerosol networks quote 0.2-0.5 % for the factors of Langley-calibrated
// reference instruments (Holben et al. 1998, Remote Sens. Environ. 66, 1-16;
// Eck et al. 1999, J. Geophys. Res. 104, 31333); the limits below keep a
// proposal within that.
//
// Every rule is checked channel by channel on the accepted half-days of the
// period; a proposal is written only when every channel passes every rule.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "calibration_history.h"
#include "langley_calibration.h"

namespace langley {

// At least this many accepted half-days ...
inline constexpr std::size_t kMinHalfDays = 6;
// ... on at least this many distinct days (own choice: a robust scatter of
// fewer than six values says little, and three days' atmospheres are
// independent where one day's two halves are not).
inline constexpr std::size_t kMinDays = 3;
// Robust scatter (1.4826 * median absolute deviation, relative to the
// median) of the accepted factors at most 0.5 %, the upper end the networks
// quote: six half-days within it give a mean within 0.2 %.
inline constexpr double kMaxScatter = 0.005;
// The water-vapour channel's limit: its half-days also carry the water
// column's changes within the half-day, which the objective criteria pass
// more easily than aerosol changes (own choice, twice the aerosol limit).
inline constexpr double kMaxWaterScatter = 0.01;
// Change of the factor across the period (least-squares line of factor
// against date, relative to the mean) at most 0.5 %, and only counted when
// it is also beyond twice its standard error: a drift within the period
// above the networks' uncertainty leaves the mean right on no single day.
// (A 2 %/year drift moves a factor 0.16 % over a month.)
inline constexpr double kMaxTrend = 0.005;
inline constexpr double kTrendSignificance = 2;

struct EvidenceRules {
    std::size_t minHalfDays = kMinHalfDays;
    std::size_t minDays = kMinDays;
    double maxScatter = kMaxScatter;
    double maxWaterScatter = kMaxWaterScatter;
    double maxTrend = kMaxTrend;
};

// What the accepted half-days of one channel show.
struct ChannelEvidence {
    std::size_t halfDays = 0;  // accepted half-days in the period
    std::size_t days = 0;      // distinct dates among them
    double scatter = 0;        // robust relative scatter (0 with fewer than 2)
    double trend = 0;          // relative change across the period (0 with fewer than 3 or one date)
    double trendSigma = 0;     // its standard error
};

struct EvidenceCheck {
    std::vector<ChannelEvidence> channels;  // channel order
    // One line per failed rule and channel: which rule, what was found and
    // what would be needed. Empty when the proposal may be written.
    std::vector<std::string> failures;
    bool Passed() const { return failures.empty(); }
};

// The rules on the half-days of the period; water is the water-vapour
// channel's index, channels the instrument's channel count.
EvidenceCheck CheckEvidence(const std::vector<HalfDay>& days, const Period& period, std::size_t channels,
                            std::size_t water, const EvidenceRules& rules = {});

}  // namespace langley
