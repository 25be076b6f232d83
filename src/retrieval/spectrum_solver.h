// The spectrum solver: runs the atmospheric model on one usable row, in a
// fixed order and exactly once.
#pragma once

#include <cstdint>

#include "records/error.h"
#include "records/records.h"
#include "records/vmet.h"
#include "reference_data/reference_data.h"

namespace retrieval {

// Fixed absorbers and scatterers (Rayleigh, mixed and trace gases:
// forward_model::FixedAbsorbersAndScatterers), then the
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
