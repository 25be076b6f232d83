// Cloud detection from the near-infrared channels of the global instrument and
// the reshaping of the near-infrared spectrum under ice, mixed or water cloud.
#pragma once

#include "numeric/array.h"
#include "records/atm_data.h"
#include "records/error.h"
#include "records/instrument_setup.h"
#include "records/row_results.h"

namespace atmosphere {

// Compares Irr_spectrum (the global spectrum after the diffuse step, W/m2/nm,
// at least N values on the 280 + i nm grid) with the clear-sky spectrum whose
// aerosol above 880 nm is Aerosols_transmission_7ch instead of
// Aerosols_transmission (both read from results), and writes results'
// Vmet_spectrum_7ch, Ratio_1250nm, Ratio_1550nm and Cloudy. When the 1550 nm
// ratio is below 1.0001 the row is cloudy: the best-matching rows of the cloud
// tables IC and WC of atmData (column c <-> 950 + c nm) classify the cloud as
// ice, mixed or water cloud from the 1250 nm ratio and the cloud
// temperature (ambient_temperature_c - 13 degC), the 700-880 nm part may get a
// cloud-albedo bump, and the bands 995-1100, 1150-1350 and 1450-1850 nm take
// the clear-sky shape times the cloud shape, scaled to keep Irr_spectrum at
// 995, 1250 and 1550 nm. Irr_spectrum is changed in place.
//
// When no table row lies within a relative difference of 100 of the measured
// ratio, or a row the correction needs is missing from the tables, the row
// stays marked Cloudy but its spectrum is left unchanged:
// nothing is read outside a table.
void CloudTransmission(const records::InstrumentSetup& setup, const records::AtmosphericData& atmData,
                       numeric::Vector& Irr_spectrum, double ambient_temperature_c, records::RowResults& results);

}  // namespace atmosphere
