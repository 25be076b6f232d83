// AM0_orvelle from the ASTM E-490 (2000) zero-air-mass solar spectrum as
// shipped by Debian's python3-pyspectral (pyspectral/data/e490_00a.dat:
// micrometres and W/m2/um, '#' comment lines).
#pragma once

#include <optional>
#include <string_view>

#include "numeric/array.h"

namespace atmparam {

// The spectrum read as a piecewise-linear curve and averaged over 1 nm bins
// centred on 280 ... 4000 nm, so the energy in every bin is kept: row 0 the
// wavelengths (nm), row 1 W/m2/nm. nullopt when the text does not cover
// 279.5 ... 4000.5 nm.
std::optional<numeric::Table> ExtraterrestrialSpectrum(std::string_view e490Text);

}  // namespace atmparam
