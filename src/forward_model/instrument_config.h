// The instrument's fields of the solver record, the wavelength grid, and the
// initial solver state of a row.
#pragma once

#include <cstdint>

#include "instrument/instrument.h"
#include "records/atm_data.h"
#include "records/constants.h"
#include "records/error.h"
#include "records/vmet.h"

namespace forward_model {

// Sets the instrument fields of vmet from the instrument's description: Product_type,
// Current_threshold, Number_of_vmet_channels, Number_of_aerosols_channels,
// N_half_band, Photodiode_area, Ir_Photodiode_area, G_vmet_factor, Channels,
// Filter_wavelength, Filter_transmission and, for the global instrument,
// Ir_Filter_wavelength and Ir_Filter_transmission (copies of the curves in
// filters). Fails when a filter curve it needs is missing or lacks a row.
records::MaybeError configureInstrument(records::Vmet& vmet, const instrument::Instrument& instrument,
                                        const records::Filter& filters);

// Completes vmet for a row: grid, arrays of ones for the transmittances,
// constants, zeroed aerosol arrays of Number_of_aerosols_channels, and Am0,
// the extraterrestrial spectrum am0_ref (row 0 nm, row 1 W/m2/nm at 1 AU)
// scaled to the Earth-Sun distance R. Expects N_half_band,
// Number_of_aerosols_channels and R set.
void initVMET(records::Vmet& vmet, const numeric::Table& am0_ref);

// The extraterrestrial spectrum am0AtOneAu (W/m2/nm at 1 AU) at the
// Earth-Sun distance R (AU): the inverse square law.
numeric::Vector ExtraterrestrialAt(const numeric::Vector& am0AtOneAu, double R);

// Classifies Channels into the ozone channel (610 nm), the water-vapour
// channel (940 nm; 950 nm on instruments that carry that filter instead) and
// the aerosol channels, and records the positions of the ozone channel's
// neighbours. Never writes past Number_of_aerosols_channels aerosol slots.
void determineAerosolsChannelIndice(records::Vmet& vmet);

}  // namespace forward_model
