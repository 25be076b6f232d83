// Package-level constants of the transmission model.
#pragma once

namespace atmosphere {

// Stopping tolerance of the simplex fit of the aerosol coefficients and the
// lower bound of the precipitable-water column (cm). Never changed.
inline constexpr double err_margin_op = 0.001;

// Relative air mass of the diffuse path (about 1/cos 54.7 deg), used for every
// constituent when a step models diffuse light instead of the direct beam.
inline constexpr double Diffuse_airmass = 1.732;

}  // namespace atmosphere
