// The parts of the atmosphere no retrieval fits: molecular scattering and the
// mixed and trace gases along the direct beam.
#pragma once

#include "records/atm_data.h"
#include "records/instrument_setup.h"
#include "records/row_inputs.h"
#include "records/row_results.h"

namespace forward_model {

// Sets the pressure and temperature ratios of the row (inputs) from the
// station pressure (kPa) and the ambient temperature (degC), then fills the
// results' Rayleigh, mixed-gas and trace-gas optical depths and
// transmittances along the direct beam at solar elevation elevationDeg, on
// the results' working wavelengths, with the air masses of
// setup.Product_type. The spectrum solver runs it first; the clear-sky model
// runs the same.
void FixedAbsorbersAndScatterers(const records::InstrumentSetup& setup, double elevationDeg, double pressureKpa,
                                 double temperatureC, const records::AtmosphericData& atmosphericData,
                                 records::RowInputs& inputs, records::RowResults& results);

// The Rayleigh optical depth the model takes at wavelengthNm for a station
// pressure of pressureKpa (Gueymard's SMARTS2 fit scaled by p / 101.325 kPa,
// atmosphere/rayleigh.h): the vertical depth, before any air mass.
double RayleighOpticalDepth(double wavelengthNm, double pressureKpa);

}  // namespace forward_model
