// What each column of quillon's daily summaries and spectrum files means in
// the NetCDF product: variable name, units (UDUNITS), long name, CF standard
// name (empty where the CF standard-name table has none that fits), and
// whether quillon's -1 stands for "missing" in it.
//
// Standard names used, each checked against the CF standard-name table
// (version 83; tests/varomet-products/cf_standard_names_v83.csv holds the
// entries): time, radiation_wavelength, latitude, longitude, altitude,
// solar_elevation_angle, solar_azimuth_angle, air_temperature,
// surface_air_pressure, relative_humidity,
// surface_direct_along_beam_shortwave_flux_in_air (direct normal irradiance),
// surface_downwelling_shortwave_flux_in_air (global horizontal irradiance),
// surface_downwelling_radiative_flux_per_unit_wavelength_in_air (global
// spectrum; the table's canonical name, not its alias
// surface_downwelling_spectral_radiative_flux_in_air),
// atmosphere_mole_content_of_ozone (in DU, which UDUNITS defines as a mole
// content), lwe_thickness_of_atmosphere_mass_content_of_water_vapor,
// atmosphere_optical_thickness_due_to_ambient_aerosol_particles,
// angstrom_exponent_of_ambient_aerosol_in_air, status_flag (quality flags).
// Left without one: the direct normal spectrum (the table has no spectral
// along-beam name; its "downwelling ... per_unit_wavelength" names mean flux
// through a horizontal surface), the instrument's internal temperature and
// humidity, the photodiode currents, the air mass, the time zone and the gas
// transmittances.
//
// coverage_content_type (ACDD-1.3) says what kind of data a variable holds:
// physicalMeasurement for what the instrument measured or the retrieval
// derived from it, auxiliaryInformation for the geometry and housekeeping,
// modelResult for the fitted atmosphere's transmittances.
#pragma once

#include <string>
#include <string_view>

namespace reading {

// The station variable (cf_role timeseries_id) is a coordinate of every
// per-row variable of the single time series (CF-1.8 H.2.3).
inline constexpr const char* kSiteCoordinates = "lat lon alt station_id";
// The row's quality flags, an ancillary variable of every measured or
// retrieved quantity.
inline constexpr const char* kFlagsVariable = "quality_flags";

struct ColumnMetadata {
    std::string name;  // NetCDF variable name
    std::string units;
    std::string longName;
    std::string standardName;  // empty: none
    bool minusOneIsMissing = false;
    std::string coverageContentType = "physicalMeasurement";
};

// The metadata of a daily-summary column (any header quillon writes; an
// unknown header gets a name made from its text and no units).
ColumnMetadata SummaryColumnMetadata(std::string_view header);

// The metadata of a spectrum-file column; direct tells the instrument kind.
ColumnMetadata SpectrumColumnMetadata(std::string_view header, bool direct);

}  // namespace reading
