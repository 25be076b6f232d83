// Broadband irradiance of a spectrum by trapezoid sums on the 1 nm grid.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "numgo/array.h"

namespace atmTransmission {

// One (start, end) wavelength pair in nm.
using WavelengthRange = std::array<std::int64_t, 2>;

// spectrum: W/m2/nm on the grid, index k <-> 280 + k nm. Returns one value per
// pair, in pair order: for start < end the trapezoid integral from start to end
// (W/m2); for start == end the mean of the spectrum at start and start + 1 nm.
// The trapezoid of the last grid point is 0.
std::vector<double> calculateIrradiance(const numgo::Vector& spectrum, const std::vector<WavelengthRange>& wavelengths);

}  // namespace atmTransmission
