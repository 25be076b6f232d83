// Package-level constants of the transmission model.
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/constants.h"

namespace atmosphere {

// Stopping tolerance of the simplex fit of the aerosol coefficients and the
// lower bound of the precipitable-water column (cm). Never changed.
inline constexpr double err_margin_op = 0.001;

// Relative air mass of the diffuse path (about 1/cos 54.7 deg), used for every
// constituent when a step models diffuse light instead of the direct beam.
inline constexpr double Diffuse_airmass = 1.732;

// Longest channel band window (points) the retrievals hold in fixed arrays:
// 61 for the direct instrument, 81 for the global one.
inline constexpr std::size_t max_band_points = 100;

// Grid index of a whole wavelength nm at or above the grid's first
// wavelength, for the fixed wavelengths the steps name.
constexpr std::size_t gridIndexOf(std::int64_t nm) { return static_cast<std::size_t>(records::GridIndex(nm)); }

}  // namespace atmosphere
