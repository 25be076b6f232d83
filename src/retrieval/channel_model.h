// The modelled photocurrent of one channel: the forward model that every
// retrieval matches against the measured currents, in one place for the
// simulator and the tests.
#pragma once

#include <cstddef>

#include "records/vmet.h"

namespace retrieval {

// Photocurrent of the channel at position k of Channels for the atmosphere
// held in vmet (reads every part, writes none):
//   area * sum over the channel's band window (t = 0 ... N_band - 1, grid
//   index g = trunc(Channels[k]) - N_half_band + t - 280, 1 nm steps) of
//   Am0[1][g] * Rayleigh * mixed gases * trace gases * aerosols * ozone *
//   water vapour transmittances at g * Channel_responsivity[k][t],
// products left to right, sums in ascending t. The area is Ir_Photodiode_area
// for the 1250 and 1550 nm channels, Photodiode_area otherwise. Expects the
// band responsivities and every transmittance on the full grid; a window
// that leaves the grid or the responsivity row contributes nothing there.
double ModelledChannelCurrent(const records::Vmet& vmet, std::size_t k);

}  // namespace retrieval
