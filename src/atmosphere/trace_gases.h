// Absorption by the trace gases HNO3, HNO2, NO, NO2, NO3, SO2 (ultraviolet and
// infrared bands), CH2O, NH3, ClNO and BrO.
#pragma once

#include "atmosphere/airmass.h"
#include "records/atm_data.h"
#include "records/error.h"
#include "records/instrument_setup.h"
#include "records/row_inputs.h"
#include "records/row_results.h"

namespace atmosphere {

// Replaces results' Trace_gases_transmission and Trace_gases_optical_depth
// (N values) with the product of the eleven bands' transmittances and the sum
// of their optical depths. Beam::Direct weights each gas by its own air mass
// at solar elevation elevationDeg, Beam::Diffuse (the diffuse model) by the
// diffuse air mass 1.732. The abundances follow the row's pressure and
// temperature ratios and ambient temperature (K), the cross-sections the
// Loschmidt number; the Apol_* pollution columns of setup add to them. Rows 1
// to 3 of the trace-gas tables of atmData.
void TraceGasesAbsorption(Beam beam_type, const records::InstrumentSetup& setup, const records::RowInputs& inputs,
                          const records::AtmosphericData& atmData, double elevationDeg,
                          records::RowResults& results);

}  // namespace atmosphere
