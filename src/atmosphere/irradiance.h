// Band integration of a spectrum on the wavelength grid.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "numeric/array.h"

namespace atmosphere {

// A wavelength range in nm, both ends whole numbers.
using WavelengthPair = std::pair<std::int64_t, std::int64_t>;

// For each pair (start, end), in order, the trapezoidal integral (W/m2 for a
// spectrum in W/m2/nm) of spectrum (index k <-> 280 + k nm) from start to end
// at 1 nm steps; a pair with equal ends gives the mean of the spectrum at start
// and start + 1 nm. Parts of a range off the grid contribute nothing; the last
// grid point has no trapezoid of its own.
std::vector<double> calculateIrradiance(const numeric::Vector& spectrum, const std::vector<WavelengthPair>& wavelengths);

}  // namespace atmosphere
