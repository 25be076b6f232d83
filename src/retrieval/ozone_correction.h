// The empirical ozone correction of one instrument (serial 119) in the air
// mass of the row, applied to the ozone of its daily summary (not to the
// command-mode result line).
#pragma once

#include "instrument/instrument.h"

namespace retrieval {

// Solar elevation (degrees) from which the correction applies.
inline constexpr double kOzoneCorrectionElevationDeg = 12;

// The factor of the row's ozone column: 1.0359 - 0.321 exp(-0.5927 m), with
// the plane-parallel air mass m = 1 / sin(elevation), for an instrument with
// the correction from kOzoneCorrectionElevationDeg up; 1 otherwise.
double OzoneCorrectionFactor(const instrument::Instrument& instrument, double elevationDeg);

}  // namespace retrieval
