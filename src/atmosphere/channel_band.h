// A channel's band weights: what each point of the channel's band window
// contributes to its current before the one transmittance a retrieval
// searches for. Shared by the Angstrom fit, the ozone and the water-vapour
// retrievals, which each model the current as the sum of these weights times
// the transmittance of their trial value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "numeric/array.h"
#include "records/instrument_setup.h"
#include "records/row_inputs.h"

namespace atmosphere {

// weight[t] = Am0 (inputs, W/m2/nm) x area (mm2) x the transmittances,
// multiplied left to right in the order given, x
// Channel_responsivity[channel][t] (setup), at grid index first + t
// (wavelength 280 + first + t nm), for t < n. The order is part of the
// result: products of doubles depend on it in their last bits, and each
// retrieval keeps the order of its model. False, with weight untouched, when
// the channel's responsivity or a grid array does not cover the band.
bool ChannelBandWeights(const records::InstrumentSetup& setup, const records::RowInputs& inputs, std::size_t channel,
                        double area, std::int64_t first, std::size_t n,
                        std::initializer_list<const numeric::Vector*> transmittances, double* weight);

}  // namespace atmosphere
