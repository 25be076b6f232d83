// A coarse aerosol layer arriving on a fine background (dust, sea salt) is
// nearly flat in wavelength, as thin cloud is, and the spectral test and the
// flat increment take it for cloud. Two things tell such a layer from the
// grey veils and hazes those tests are for: its increment against the clear
// sky before it keeps an Angstrom exponent of its own (a coarse mode's is
// about 0.1-0.5, Eck et al. 1999; cloud's is near 0), and it comes in
// smoothly, over hours, where a veil's edge passes in minutes. An episode of
// rows found flat that shows both is released: its rows lose the cloud bits.
// Pure functions over the day's rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "screening/cloud_screening.h"

namespace screening {

// Rows flagged flat (bits 5 and 10) at most this far apart belong to one
// episode (a few rows inside a layer may pass on their noise).
inline constexpr double kEpisodeJoinSeconds = 15 * 60;

// The least Angstrom exponent of an episode's mean AOD increment (against the
// clear sky before it, or after it when the day has none before) that counts
// as a coarse mode. Measured on simulated layers at 0.1-0.5 % current noise:
// a coarse layer of exponent 0.1 gives 0.11, one of 0.2 gives 0.21; a grey
// haze over a fine-coarse mix -0.01 to +0.01. A grey veil on a fine
// aerosol reads 0.08-0.12 (the retrieval's piecewise spectrum bends a flat
// offset on a steep law), so it is kept by its edges (next), not by its
// exponent.
inline constexpr double kMinCoarseExponent = 0.05;

// Smooth arrival: over any kArrivalStepSeconds around the episode, its AOD(500)
// increment (the running median of kArrivalSmoothRows rows, against the
// same clear sky) changes by at most kMaxArrivalStep of its largest value
// within kEpisodeReferenceSeconds around the episode. A layer that comes in
// as a half cosine over 3 h changes by 0.26 of its plateau in half an hour;
// a veil with 20-minute edges by all of it; a cirrus of 0.3 h e-folding by
// about 0.9 of it.
// An episode shorter than kMinArrivalSeconds is never released: a short
// cloud is not smooth over half an hour, and a running median of a few rows
// would hide it. The median is kept short for the same reason.
inline constexpr double kArrivalStepSeconds = 30 * 60;
inline constexpr std::size_t kArrivalSmoothRows = 5;
inline constexpr double kMaxArrivalStep = 0.5;
inline constexpr double kMinArrivalSeconds = 2 * kArrivalStepSeconds;

// Clears kSpectrallyFlat and kFlatIncrement on the rows of every episode
// (rows of withAerosol flagged with either, joined over kEpisodeJoinSeconds,
// at least kRunRows of them over at least kMinArrivalSeconds) that the clear sky the flat increment compares
// with (the anchors kIncrementGapSeconds to kIncrementReferenceSeconds before
// the episode, or after it, near their exponents' upper envelope, at least
// kIncrementReferenceRows) shows to be a smooth coarse arrival. Anchors: the day's clear
// sky as SpectralTest returns it. Returns the number of rows released.
std::size_t ReleaseCoarseArrivals(const std::vector<ScreeningRow>& rows, const std::vector<std::size_t>& withAerosol,
                                  const std::vector<std::size_t>& anchors, std::vector<std::uint32_t>& flags);

}  // namespace screening
