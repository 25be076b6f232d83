// What each column of quillon's daily summaries and spectrum files means in
// the NetCDF product: variable name, units (UDUNITS), long name, CF standard
// name (empty where the CF standard-name table has none that fits), and
// whether quillon's -1 stands for "missing" in it.
//
// Standard names used, each checked against the CF table: time,
// radiation_wavelength, latitude, longitude, altitude, solar_elevation_angle,
// solar_azimuth_angle, air_temperature, surface_air_pressure,
// relative_humidity, surface_downwelling_shortwave_flux_in_air (global
// horizontal irradiance), atmosphere_mole_content_of_ozone (in DU, which
// UDUNITS defines as a mole content), lwe_thickness_of_atmosphere_mass_
// content_of_water_vapor, atmosphere_optical_thickness_due_to_ambient_
// aerosol_particles, angstrom_exponent_of_ambient_aerosol_in_air,
// surface_downwelling_spectral_radiative_flux_in_air (global spectrum).
// Left without one: direct normal irradiance and its spectrum (the CF
// "downwelling ... flux" names mean flux through a horizontal surface, not
// normal to the beam), the instrument's internal temperature and humidity,
// the photodiode currents, the air mass and the gas transmittances.
#pragma once

#include <string>
#include <string_view>

namespace products {

struct ColumnMetadata {
    std::string name;  // NetCDF variable name
    std::string units;
    std::string longName;
    std::string standardName;  // empty: none
    bool minusOneIsMissing = false;
};

// The metadata of a daily-summary column (any header quillon writes; an
// unknown header gets a name made from its text and no units).
ColumnMetadata SummaryColumnMetadata(std::string_view header);

// The metadata of a spectrum-file column; direct tells the instrument kind.
ColumnMetadata SpectrumColumnMetadata(std::string_view header, bool direct);

}  // namespace products
