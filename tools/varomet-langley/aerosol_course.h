// Tests of an aerosol course that keeps each half-day's Langley plot
// straight enough for the objective criteria, and the systematic
// uncertainty of a proposal that they bound.
//
// The Langley method assumes the optical depth constant over the half-day.
// Where the aerosol follows a course x(t) in time (a noon-peaked cycle, a
// haze building over the afternoon), channel k sees
//   ln(I / I_known) = -ln F_k - tau_k m - s_k x(t(m)) m,
// s_k = (lambda_k / 500 nm)^-alpha the course's spectral shape. The last
// term is a curve in air mass whose straight-line part moves the intercept:
// the factor is biased by s_k times a number of the course alone, the same
// on every half-day the course repeats on, so neither the residual scatter
// nor the spread of the factors shows it (Harrison and Michalsky 1994
// accept such half-days; Shaw 1983, Bull. Am. Meteorol. Soc. 64, 4-10,
// describes the bias). What does show:
//
// - Curvature. Its part beyond the straight line bends the plot: the
//   quadratic coefficient c of ln(I / I_known) in air mass. A single
//   half-day's c is within its noise for a course of 0.01, but a course
//   that repeats gives every half-day the same c, and the mean over the
//   period's half-days shrinks the noise by the square root of their count
//   while the course's part stays. Every aerosol channel's mean c is
//   tested (the ozone and water-vapour channels' abscissas bend their plots
//   by themselves).
// - Morning against afternoon. A one-sided course (a haze that builds only
//   after noon) biases one half and not the other; the mean of the
//   mornings' ln F against that of the afternoons', over the period.
// - Loading. A course whose size grows with the aerosol load biases the
//   hazier half-days more: the slope of ln F against the half-day's
//   AOD(500) across the period.
//
// Each test yields a systematic bound on the proposal (relative, per
// channel) that the stated uncertainty carries, and a refusal when the
// bound exceeds what a proposal may carry. A course proportional to
// 1 / m (cos z) leaves the plot exactly straight and moves the intercept
// alone: no test on the data of the period can see it, and only a
// comparison with an independent calibration (the station's calibration
// history) can. Stable high sites with their low and steady aerosol are
// the defence the networks use against it (Holben et al. 1998; Schmid and
// Wehrli 1995, Appl. Opt. 34, 4500; Kiedron and Michalsky 2016, Atmos.
// Meas. Tech. 9, 215).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "calibration_history.h"
#include "langley_calibration.h"
#include "langley_point.h"

namespace langley {

// The quadratic coefficient c (per air mass squared) of
// y = a + b (x - xm) + c (x - xm)^2 fitted to the points with used[i], and
// its standard error from the residual scatter; zero with fewer than 4.
struct Curvature {
    double value = 0;
    double sigma = 0;
};
Curvature CurvatureOf(std::span<const double> x, std::span<const double> y, const std::vector<bool>& used);

// Ratio of the intercept's bias to the curvature a course leaves on the
// plot over air masses 2-6 (own, measured with scripts/langley-closure: the
// Gaussian noon-peaked cycles give 20-45 by channel, 35 on average; the
// cosine-shaped ones and the trends bend the plots too little to measure
// it): the curvature times it estimates the bias.
inline constexpr double kBiasPerCurvature = 40;

// Significance a test needs before its finding counts against a proposal
// (own choice: 3 standard errors; with six channels, only the curvature
// test's size limit lies near its noise, so a clean period is refused by
// chance in about 1.5 % of the runs).
inline constexpr double kCourseSignificance = 3;

// Largest systematic bound (relative, any channel) a proposal may carry
// (own choice: 0.3 % in the factor is 0.003 in AOD at air mass 1, a
// third of the 0.01 the aerosol networks quote for a field instrument, and
// within the 0.2-0.5 % they quote for Langley-calibrated references).
inline constexpr double kMaxSystematic = 0.003;

// Floor of a proposal's systematic uncertainty (own, measured): what the
// clean periods of scripts/langley-closure leave (the ozone and water
// channels' band laws, the half-day's water column).
inline constexpr double kMethodFloor = 0.0005;

// The loading test needs the half-days' AOD(500) to span at least this
// (own choice: the day-to-day change at a clean high site; over a smaller
// span the slope's extrapolation to no aerosol reaches farther than the
// data, and identical days give no slope at all).
inline constexpr double kMinLoadingSpan = 0.01;

struct CourseEvidence {
    std::size_t halfDays = 0;
    double curvature = 0, curvatureSigma = 0;     // mean over the half-days, its standard error
    double split = 0, splitSigma = 0;             // mean ln F of mornings minus afternoons
    double loading = 0, loadingSigma = 0;         // d ln F / d AOD(500) across the half-days (0: too little span)
    double meanLoading = 0;                       // mean AOD(500) of the half-days
    double systematic = 0;                        // relative bound on the proposal's bias
};

struct CourseCheck {
    std::vector<CourseEvidence> channels;  // channel order
    std::vector<std::string> failures;     // one line per test that refuses, as CheckEvidence's
};

// The tests on the accepted half-days of the period, channel by channel;
// the loading is the Langley AOD of the aerosol channel nearest 500 nm.
CourseCheck CheckAerosolCourse(const std::vector<HalfDay>& days, const Period& period, const ChannelRoles& roles);

// The proposal's uncertainty with the systematic part: per channel
// u^2 = statistical^2 + factor^2 (kMethodFloor^2 + course^2 + reference^2),
// course the bound of the tests here, reference that of the comparison
// with the expected calibration (reference_check.h; relative, channel order).
void CarrySystematic(Proposal& proposal, const CourseCheck& course, const std::vector<double>& reference);

// The console lines of the tests: per channel the curvature, the
// morning-afternoon split and the loading slope with their standard errors,
// and the systematic bound.
std::string CourseSummary(const CourseCheck& course, const std::vector<double>& wavelengths);

}  // namespace langley
