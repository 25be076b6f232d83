// The fixed reference aerosol that the diffuse-sky model scatters light with.
#pragma once

#include "records/instrument_setup.h"
#include "records/row_results.h"

namespace atmosphere {

// Builds a spectral aerosol on the grid (N = 3721, 280 + i nm) with optical
// depth ado_500 at 500 nm, Angstrom exponent 0.981 below 500 nm and 1.22 from
// 500 nm on, split by the single-scattering albedo of a fixed aerosol model.
// Replaces Asymetric_factor, Aerosols_optical_depth_simulated,
// Aerosols_optical_depth_scattered, Aerosol_optical_depth_absorbed,
// Aerosols_transmission_scattered (along the aerosol air mass at solar
// elevation elevationDeg, degrees) and Aerosols_transmission_absorbed_diffuse (along
// the diffuse air mass 1.732) of results. Reads N and Product_type of setup
// and the working wavelengths of results.
void simulateAerosolExtinction(double ado_500, const records::InstrumentSetup& setup, double elevationDeg,
                               records::RowResults& results);

}  // namespace atmosphere
