// Water vapour: a table-driven band model of the direct and diffuse
// transmittances for a precipitable-water column (SMARTS 2.9.5 water-vapour
// model, Gueymard 1995/2001: scaling factors for water amount, air mass and
// pressure per wavelength), and the retrieval of the column from the 940 nm
// channel. Columns in cm.
#pragma once

#include "atmosphere/constants.h"

#include "numeric/array.h"
#include "records/atm_data.h"
#include "records/instrument_setup.h"
#include "records/row_inputs.h"
#include "records/row_results.h"

namespace atmosphere {


// results' Water_vapour_transmission and Water_vapour_transmission_diffuse
// (new arrays of length N) for column ab_h2o (cm, evaluated as at least
// err_margin_op) at solar elevation elevationDeg and the station pressure
// (inputs' AmbientPressure_kpa). Element i belongs to
// trunc(Wavelength_array[0]) + i nm of results' working wavelengths; band
// true evaluates only the first N_band elements (the rest stay 0), false all
// N. abs_h2o: rows 1-16 at element k for 440 + k nm.
void WaterVapourAbsorption(const numeric::Table& abs_h2o, double elevationDeg, double ab_h2o, bool band,
                           const records::InstrumentSetup& setup, const records::RowInputs& inputs,
                           records::RowResults& results);

// Retrieves results' Ab_h2o by golden-section search over the water-vapour
// channel's band and clamps it to [0, 6] cm; keeps the previous column when
// the channel current is not above Current_threshold or the search does not
// converge. Leaves the band-mode transmittance of the last trial column; a
// missing band is a step fault.
void ExtractWaterVapourAbsorption(const records::InstrumentSetup& setup, const records::RowInputs& inputs,
                                  const records::AtmosphericData& atmData, double elevationDeg,
                                  records::RowResults& results);

}  // namespace atmosphere
