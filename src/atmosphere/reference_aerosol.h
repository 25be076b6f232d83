// The fixed reference aerosol that the diffuse-sky model scatters light with.
#pragma once

#include "records/vmet.h"

namespace atmosphere {

// Builds a spectral aerosol on the grid (N = 3721, 280 + i nm) with optical
// depth ado_500 at 500 nm, Angstrom exponent 0.981 below 500 nm and 1.22 from
// 500 nm on, split by the single-scattering albedo of a fixed aerosol model.
// Replaces Asymetric_factor, Aerosols_optical_depth_simulated,
// Aerosols_optical_depth_scattered, Aerosol_optical_depth_absorbed,
// Aerosols_transmission_scattered (along the aerosol air mass at solar
// elevation elv, degrees) and Aerosols_transmission_absorbed_diffuse (along
// the diffuse air mass 1.732). Reads N, Wavelength_array and Product_type.
void simulateAerosolExtinction(double ado_500, records::Vmet& vmet, double elv);

}  // namespace atmosphere
