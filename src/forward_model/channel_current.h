// The modelled photocurrent of a channel: the band sum of a spectrum against
// the channel's responsivity, the forward model that every retrieval matches
// against the measured currents.
#pragma once

#include <cstddef>
#include <vector>

#include "numeric/array.h"
#include "records/instrument_setup.h"
#include "records/vmet.h"

namespace forward_model {

// Photocurrent of the channel at position k of setup's Channels under
// spectrum (W/m2/nm, element g at 280 + g nm):
//   area * sum over the channel's band window (t = 0 ... N_band - 1, grid
//   index g = trunc(Channels[k]) - N_half_band + t - 280, 1 nm steps) of
//   spectrum[g] * Channel_responsivity[k][t],
// sums in ascending t. The area is Ir_Photodiode_area for the 1250 and
// 1550 nm channels, Photodiode_area otherwise. Expects the band
// responsivities (channelBandResponsivity); a window that leaves the spectrum
// or the responsivity row contributes nothing there.
double BandCurrent(const records::InstrumentSetup& setup, std::size_t k, const numeric::Vector& spectrum);

// BandCurrent of every channel, channel order.
std::vector<double> BandCurrents(const records::InstrumentSetup& setup, const numeric::Vector& spectrum);

// BandCurrent of the clear-sky spectrum held in vmet (ClearSkyAt: Am0 times
// the six transmittances, on the grid of Rayleigh_transmission; reads every
// part, writes none), without building the whole spectrum: the same bits as
// BandCurrent of ClearSkySpectrum(vmet.inputs, vmet.results).
double ModelledChannelCurrent(const records::Vmet& vmet, std::size_t k);

}  // namespace forward_model
