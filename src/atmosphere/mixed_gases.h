// Absorption by the uniformly mixed gases CH4, CO, CO2, N2, N2O, O2 and O4.
#pragma once

#include "atmosphere/airmass.h"
#include "records/atm_data.h"
#include "records/error.h"
#include "records/vmet.h"

namespace atmosphere {

// Replaces Mixed_gases_transmission and Mixed_gases_optical_depth (N values)
// with the product of the seven gases' transmittances and the sum of their
// optical depths. Beam::Direct weights each gas by its own air mass at solar
// elevation elv (degrees), Beam::Diffuse (the diffuse model) by the diffuse
// air mass 1.732. Reads row 1 of Abs_ch4, Abs_co,
// Abs_co2, Abs_n2, Abs_n2o, Abs_o2, Abs_o4 of atmData.
void MixedGasesAbsorption(Beam beam_type, records::Vmet& vmet, const records::AtmosphericData& atmData,
                          double elv);

}  // namespace atmosphere
