// The spectrum solver: runs the atmospheric model on one usable row, in a
// fixed order and exactly once.
#pragma once

#include <cstdint>

#include "records/error.h"
#include "records/records.h"
#include "records/vmet.h"
#include "reference_data/reference_data.h"

namespace retrieval {

// The parts of the atmosphere the model does not fit: the pressure and
// temperature ratios of the row into inputs (from processedData's Pressure,
// kPa, and External_Temperature, degC), then Rayleigh scattering and the
// mixed and trace gases along the direct beam at processedData's Elevation
// into results. The solver runs it first; the simulator and the Langley
// calibration run the same.
void fixedAbsorbersAndScatterers(const records::InstrumentSetup& setup, const records::ProcessedData& processedData,
                                 const records::AtmosphericData& atmosphericData, records::RowInputs& inputs,
                                 records::RowResults& results);

// Fixed absorbers and scatterers (Rayleigh, mixed and trace gases), then the
// retrievals that match the modelled channel currents to the measured ones
// (ozone with its Angstrom fit, aerosols, water vapour), then the spectrum as
// Am0 times every transmittance.
//   direct: visible and infrared aerosol passes, direct normal spectrum,
//           screened by the cloud filter;
//   global: one aerosol pass, the clear-sky spectrum times G_vmet_factor,
//           corrected with the diffuse sky and for clouds.
// vmet is prepared by the row driver (instrument, grid, currents, R,
// Temperature, Altitude, AmbientPressure_kpa); the solver completes its
// instrument part with the band responsivities, then the model steps read
// that part and the row's inputs and write the results. processedData supplies
// Timestamp, Elevation, Pressure and External_Temperature and receives
// Irr_spectrum (and Ratio_1550nm for the global instrument). numVMET selects the site row
// of the ozone climatology in tables. A channel window that leaves its tables, and a
// retrieval step that found no band data for its channels, is returned as an
// error (refused at load for a checked atmParam.data).
records::MaybeError getSpectrum(const reference_data::ReferenceTables& tables, records::InstrumentKind vmet_type,
                                records::Vmet& vmet, const records::Calibration& calibration,
                                records::ProcessedData& processedData, std::int64_t numVMET);

}  // namespace retrieval
