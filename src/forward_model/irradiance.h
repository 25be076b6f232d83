// Broadband irradiance of a finished spectrum.
#pragma once

#include <vector>

#include "atmosphere/irradiance.h"

namespace forward_model {

// For each (start, end) pair in nm, the trapezoidal integral of spectrum
// (index k <-> 280 + k nm, W/m2/nm) from start to end, in W/m2; the row
// drivers ask for (280, 1200) and (280, 4000). The diffuse and cloud model use
// the same routine as atmosphere::calculateIrradiance.
inline std::vector<double> CalculateIrradiance(const numeric::Vector& spectrum,
                                               const std::vector<atmosphere::WavelengthPair>& wavelengths) {
    return atmosphere::calculateIrradiance(spectrum, wavelengths);
}

}  // namespace forward_model
