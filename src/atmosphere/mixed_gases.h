// Absorption by the uniformly mixed gases CH4, CO, CO2, N2, N2O, O2 and O4.
#pragma once

#include "atmosphere/airmass.h"
#include "records/atm_data.h"
#include "records/error.h"
#include "records/instrument_setup.h"
#include "records/row_inputs.h"
#include "records/row_results.h"

namespace atmosphere {

// Replaces results' Mixed_gases_transmission and Mixed_gases_optical_depth
// (N values) with the product of the seven gases' transmittances and the sum
// of their optical depths. Beam::Direct weights each gas by its own air mass
// at solar elevation elevationDeg, Beam::Diffuse (the diffuse model) by the
// diffuse air mass 1.732. The abundances follow the row's pressure and
// temperature ratios, the CO2 mixing ratio and the Loschmidt number; the
// coefficients are row 1 of Abs_ch4, Abs_co, Abs_co2, Abs_n2, Abs_n2o, Abs_o2
// and Abs_o4 of atmData.
void MixedGasesAbsorption(Beam beam_type, const records::InstrumentSetup& setup, const records::RowInputs& inputs,
                          const records::AtmosphericData& atmData, double elevationDeg,
                          records::RowResults& results);

}  // namespace atmosphere
