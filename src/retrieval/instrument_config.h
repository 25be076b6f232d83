// The instrument model: channel sets and filters by serial number, the
// wavelength grid, and the initial solver state of a row.
#pragma once

#include <cstdint>

#include "records/atm_data.h"
#include "records/constants.h"
#include "records/error.h"
#include "records/vmet.h"

namespace retrieval {

// Sets the kind-dependent instrument fields of vmet for the instrument with
// this serial number (below 1000 direct, from 1000 global): Product_type,
// Current_threshold, Number_of_vmet_channels, Number_of_aerosols_channels,
// N_half_band, Photodiode_area, Ir_Photodiode_area, G_vmet_factor, Channels,
// Filter_wavelength, Filter_transmission and, for the global instrument,
// Ir_Filter_wavelength and Ir_Filter_transmission (copies of the curves in
// filters). Fails when a filter curve it needs is missing or lacks a row.
records::MaybeError configureInstrument(records::Vmet& vmet, std::int64_t serial, const records::Filter& filters);

// Completes vmet for a row: grid, arrays of ones for the transmittances,
// constants, zeroed aerosol arrays of Number_of_aerosols_channels, and Am0,
// the extraterrestrial spectrum am0_ref (row 0 nm, row 1 W/m2/nm at 1 AU)
// scaled to the Earth-Sun distance R. Expects N_half_band,
// Number_of_aerosols_channels and R set.
void initVMET(records::Vmet& vmet, const numeric::Table& am0_ref);
// The same with the loaded reference spectrum atmosphericData.Am0_ref.
void initVMET(records::Vmet& vmet);

// Classifies Channels into the ozone channel (610 nm), the water-vapour
// channel (940 nm; 950 nm on instruments that carry that filter instead) and
// the aerosol channels, and records the positions of the ozone channel's
// neighbours. Never writes past Number_of_aerosols_channels aerosol slots.
void determineAerosolsChannelIndice(records::Vmet& vmet);

}  // namespace retrieval
