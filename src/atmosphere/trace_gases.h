// Absorption by the trace gases HNO3, HNO2, NO, NO2, NO3, SO2 (ultraviolet and
// infrared bands), CH2O, NH3, ClNO and BrO.
#pragma once

#include "atmosphere/airmass.h"
#include "records/atm_data.h"
#include "records/error.h"
#include "records/vmet.h"

namespace atmosphere {

// Replaces Trace_gases_transmission and Trace_gases_optical_depth (N values)
// with the product of the eleven bands' transmittances and the sum of their
// optical depths. Beam::Direct weights each gas by its own air mass at solar
// elevation elv (degrees), Beam::Diffuse (the diffuse model) by the diffuse
// air mass 1.732. Reads PressureRatio,
// TemperatureRatio, TemperatureKelvin, Loschmidt_constant and the Apol_*
// pollution columns of vmet; rows 1 to 3 of the trace-gas tables of atmData.
void TraceGasesAbsorption(Beam beam_type, records::Vmet& vmet, const records::AtmosphericData& atmData,
                          double elv);

}  // namespace atmosphere
