// The clear-sky direct normal spectrum: the extraterrestrial spectrum through
// the six transmittances of the model.
#pragma once

#include <cstddef>

#include "numeric/array.h"
#include "records/vmet.h"

namespace forward_model {

// Am0[1][i] * Rayleigh * mixed gases * trace gases * aerosols * ozone * water
// vapour transmittances at grid index i (280 + i nm), multiplied left to
// right, W/m2/nm. Every band sum and spectrum of the model takes its values
// from here, so that they agree to the last bit.
inline double ClearSkyAt(const records::Vmet& vmet, std::size_t i) {
    return vmet.Am0[1][i] * vmet.Rayleigh_transmission[i] * vmet.Mixed_gases_transmission[i] *
           vmet.Trace_gases_transmission[i] * vmet.Aerosols_transmission[i] * vmet.Ozone_transmission[i] *
           vmet.Water_vapour_transmission[i];
}

// ClearSkyAt over the length of Rayleigh_transmission (the grid); expects
// every transmittance and Am0[1] at least that long.
numeric::Vector ClearSkySpectrum(const records::Vmet& vmet);

}  // namespace forward_model
