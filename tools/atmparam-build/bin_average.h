// A tabulated spectrum on any wavelength grid brought to the model's 1 nm
// grid: the table read as a piecewise-linear curve and averaged over 1 nm
// bins centred on whole nanometres, so the energy in every bin is kept.
#pragma once

#include <optional>
#include <vector>

#include "numeric/array.h"

namespace atmparam {

// Row 0 the wavelengths firstNm ... lastNm (nm, 1 nm apart), row 1 the mean
// of the curve (x ascending, nm; y any unit per nm) over [nm - 0.5, nm + 0.5].
// nullopt when the curve does not cover firstNm - 0.5 ... lastNm + 0.5 or x
// is not strictly ascending.
std::optional<numeric::Table> BinAverage(const std::vector<double>& x, const std::vector<double>& y, int firstNm,
                                         int lastNm);

}  // namespace atmparam
