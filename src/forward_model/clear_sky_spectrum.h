// The clear-sky direct normal spectrum: the extraterrestrial spectrum through
// the six transmittances of the model.
#pragma once

#include <cstddef>

#include "numeric/array.h"
#include "records/row_inputs.h"
#include "records/row_results.h"

namespace forward_model {

// The inputs' Am0[1][i] * the results' Rayleigh * mixed gases * trace gases *
// aerosols * ozone * water vapour transmittances at grid index i (280 + i
// nm), multiplied left to right, W/m2/nm. Every band sum and spectrum of the
// model takes its values from here, so that they agree to the last bit.
inline double ClearSkyAt(const records::RowInputs& inputs, const records::RowResults& results, std::size_t i) {
    return inputs.Am0[1][i] * results.Rayleigh_transmission[i] * results.Mixed_gases_transmission[i] *
           results.Trace_gases_transmission[i] * results.Aerosols_transmission[i] * results.Ozone_transmission[i] *
           results.Water_vapour_transmission[i];
}

// ClearSkyAt over the length of Rayleigh_transmission (the grid); expects
// every transmittance and Am0[1] at least that long.
numeric::Vector ClearSkySpectrum(const records::RowInputs& inputs, const records::RowResults& results);

}  // namespace forward_model
