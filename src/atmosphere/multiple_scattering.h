// Multiple-scattering factors and the irradiance available for scattering of
// the diffuse-sky model.
#pragma once

#include "records/instrument_setup.h"
#include "records/row_inputs.h"
#include "records/row_results.h"

namespace atmosphere {

// Replaces Fda00 and Fdazt, the zenith-independent and zenith-dependent
// multiple-scattering factors of the aerosol diffuse component (regressions in
// the reference aerosol's optical depth at 550 nm, the aerosol air mass and
// the Rayleigh-dominated depth of the layer), and AM0_absorbed_irradiance
// (W/m2/nm): the extraterrestrial spectrum on the horizontal, reduced by water
// vapour, mixed and trace gases and aerosol absorption along the diffuse path
// and by the ozone factor of the diffuse ultraviolet.
// Reads from results Aerosols_optical_depth_simulated[270],
// Rayleigh_optical_depth, Ozone_optical_depth,
// Water_vapour_transmission_diffuse, Mixed_gases_transmission,
// Trace_gases_transmission, Aerosols_transmission_absorbed_diffuse and
// Wavelength_array; Am0[1] from inputs; N and Product_type from setup.
void multipleScattering(const records::InstrumentSetup& setup, const records::RowInputs& inputs, double elevationDeg,
                        records::RowResults& results);

}  // namespace atmosphere
