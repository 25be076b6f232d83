// The modelled diffuse sky spectrum on a horizontal surface: aerosol and
// Rayleigh scattered parts and their sum with an ultraviolet correction.
// Despite their names the three "transmission" fields hold irradiances
// (W/m2/nm): each starts from AM0_absorbed_irradiance. Each step reads the
// grid length N (and the aerosol air mass's instrument kind) from setup and
// the fields it names from results, and replaces one field of results.
#pragma once

#include "records/instrument_setup.h"
#include "records/row_results.h"

namespace atmosphere {

// Replaces Diffuse_aerosols_transmission: the forward-scattered aerosol part,
// from Asymetric_factor, AM0_absorbed_irradiance, Rayleigh_transmission,
// Aerosols_transmission_scattered, Fda00 and Fdazt. elevationDeg: solar elevation, deg.
void diffuseAerosolScattering(const records::InstrumentSetup& setup, double elevationDeg, records::RowResults& results);

// Replaces Diffuse_rayleigh_transmission: the molecular part, from
// Rayleigh_optical_depth, Rayleigh_transmission, AM0_absorbed_irradiance and
// Aerosols_transmission_scattered; the zenith angle is limited to 75 deg.
void diffuseRayleighScattering(const records::InstrumentSetup& setup, double elevationDeg,
                               records::RowResults& results);

// Replaces Diffuse_irradiance with the sum of the two parts above, corrected
// from 280 to 294 nm by regressions in the aerosol air mass (capped at 20) and
// the reference aerosol's optical depth at 550 nm
// (Aerosols_optical_depth_simulated), and the working wavelengths.
void diffuseIrradiance(const records::InstrumentSetup& setup, double elevationDeg, records::RowResults& results);

}  // namespace atmosphere
