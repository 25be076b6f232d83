// The modelled diffuse sky spectrum on a horizontal surface: aerosol and
// Rayleigh scattered parts and their sum with an ultraviolet correction.
// Despite their names the three "transmission" fields hold irradiances
// (W/m2/nm): each starts from AM0_absorbed_irradiance.
#pragma once

#include "records/vmet.h"

namespace atmosphere {

// Replaces Diffuse_aerosols_transmission: the forward-scattered aerosol part,
// from Asymetric_factor, AM0_absorbed_irradiance, Rayleigh_transmission,
// Aerosols_transmission_scattered, Fda00 and Fdazt. elv: solar elevation, deg.
void diffuseAerosolScattering(records::Vmet& vmet, double elv);

// Replaces Diffuse_rayleigh_transmission: the molecular part, from
// Rayleigh_optical_depth, Rayleigh_transmission, AM0_absorbed_irradiance and
// Aerosols_transmission_scattered; the zenith angle is limited to 75 deg.
void diffuseRayleighScattering(records::Vmet& vmet, double elv);

// Replaces Diffuse_irradiance with the sum of the two parts above, corrected
// from 280 to 294 nm by regressions in the aerosol air mass (capped at 20) and
// the reference aerosol's optical depth at 550 nm.
void diffuseIrradiance(records::Vmet& vmet, double elv);

}  // namespace atmosphere
