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

// Sets vmet's instrument part from the instrument's description: Product_type,
// Current_threshold, Number_of_vmet_channels, N_half_band, Photodiode_area,
// Ir_Photodiode_area, G_vmet_factor, Channels, Filter_wavelength,
// Filter_transmission and, for the global instrument, Ir_Filter_wavelength
// and Ir_Filter_transmission (copies of the curves in filters); and the
// results' Number_of_aerosols_channels, the instrument's aerosol channels
// until an aerosol pass sets its own. Fails when a filter curve it needs is
// missing or lacks a row.
records::MaybeError configureInstrument(records::Vmet& vmet, const instrument::Instrument& instrument,
                                        const records::Filter& filters);

// Completes vmet for a row: the grid and the model's constants (setup), the
// working wavelengths, arrays of ones for the transmittances and zeroed
// aerosol arrays of Number_of_aerosols_channels (results), and Am0 (inputs),
// the extraterrestrial spectrum am0_ref (row 0 nm, row 1 W/m2/nm at 1 AU)
// scaled to the Earth-Sun distance R. Expects N_half_band,
// Number_of_aerosols_channels and R set.
void initVMET(records::Vmet& vmet, const numeric::Table& am0_ref);

// The extraterrestrial spectrum am0AtOneAu (W/m2/nm at 1 AU) at the
// Earth-Sun distance R (AU): the inverse square law.
numeric::Vector ExtraterrestrialAt(const numeric::Vector& am0AtOneAu, double R);

// Classifies setup's Channels into the ozone channel (610 nm), the
// water-vapour channel (940 nm; 950 nm on instruments that carry that filter
// instead) and the aerosol channels, and records the positions of the ozone
// channel's neighbours, all in setup. Never writes past the results'
// Number_of_aerosols_channels aerosol slots.
void determineAerosolsChannelIndice(records::Vmet& vmet);

}  // namespace forward_model
