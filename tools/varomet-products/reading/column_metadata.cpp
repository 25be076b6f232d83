/*
 * Maps the headers of summary and spectrum columns to NetCDF names, units, CF attributes and a
 * mark telling whether -1 means missing. A summary header is tried against the table of exact
 * headers, then against the patterns for AOD and photodiode currents; a spectrum header is
 * compared with a short chain of fixed texts. Both end in a fallback that makes the name from the
 * header's text, so an unknown column is still described.
 */
#include "reading/column_metadata.h"

#include <array>
#include <cctype>

namespace reading {

namespace {

constexpr std::string_view kAerosolOpticalThickness = "atmosphere_optical_thickness_due_to_ambient_aerosol_particles";

// These are values of the ACDD attribute coverage_content_type.
constexpr std::string_view kMeasured = "physicalMeasurement";
constexpr std::string_view kAuxiliary = "auxiliaryInformation";
constexpr std::string_view kModel = "modelResult";

// Holds views of string literals, so the table is built at compile time and the texts are copied
// only for a match. The array's size has to equal the number of entries: a larger one would add
// blank entries that match an empty header.
struct Known {
    std::string_view header, name, units, longName, standardName;
    bool minusOneIsMissing;
    std::string_view coverage;
};

// Temperatures, the time zone and the sun's angles keep -1: it is a valid
// value there (-1 C, UTC-1, a sun 1 degree below the horizon).
constexpr std::array<Known, 13> kKnown{{
    {"Time zone (hr)", "time_zone", "h", "offset of the site clock from UTC (local = UTC + offset)", "", false,
     kAuxiliary},
    {"Elevation (deg)", "solar_elevation", "degree", "solar elevation angle", "solar_elevation_angle", false,
     kAuxiliary},
    {"Azimuth (deg)", "solar_azimuth", "degree", "solar azimuth angle, clockwise from north", "solar_azimuth_angle",
     false, kAuxiliary},
    {"Air mass", "air_mass", "1", "relative optical air mass, 1/sin(elevation)", "", true, kAuxiliary},
    {"Ambient temperature (C)", "air_temperature", "degC", "ambient air temperature", "air_temperature", false,
     kMeasured},
    {"Ambient pressure (kPa)", "air_pressure", "kPa", "ambient air pressure at the station", "surface_air_pressure",
     true, kMeasured},
    {"Ambient humidity (%)", "relative_humidity", "%", "ambient relative humidity", "relative_humidity", true,
     kMeasured},
    {"Internal temperature (C)", "internal_temperature", "degC", "temperature inside the instrument", "", false,
     kAuxiliary},
    {"Internal humidity (%)", "internal_humidity", "%", "relative humidity inside the instrument", "", true,
     kAuxiliary},
    {"DNI (W/m2)", "dni", "W m-2", "direct normal irradiance, 280-4000 nm",
     "surface_direct_along_beam_shortwave_flux_in_air", true, kMeasured},
    {"Global irradiance (W/m2)", "ghi", "W m-2", "global horizontal irradiance, 280-4000 nm",
     "surface_downwelling_shortwave_flux_in_air", true, kMeasured},
    {"O3 (DU)", "ozone", "DU", "total ozone column", "atmosphere_mole_content_of_ozone", true, kMeasured},
    {"H2O (mm)", "water_vapour", "mm", "precipitable water", "lwe_thickness_of_atmosphere_mass_content_of_water_vapor",
     true, kMeasured},
}};

// Runs of other characters become one underscore, with none at either end: "Wind dir. (deg)" gives
// "wind_dir_deg".
std::string nameFromText(std::string_view text) {
    std::string name;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

}  // namespace

ColumnMetadata SummaryColumnMetadata(std::string_view header) {
    // The comparison includes the unit in parentheses, so a column in another unit does not pick
    // up the table's units.
    for (const auto& k : kKnown)
        if (k.header == header)
            return {std::string(k.name), std::string(k.units), std::string(k.longName), std::string(k.standardName),
                    k.minusOneIsMissing, std::string(k.coverage)};
    // "AOD 500 nm"
    if (header.starts_with("AOD ") && header.ends_with(" nm")) {
        // Drops the 4 characters of "AOD " and the 3 of " nm": of the 10 in "AOD 500 nm", 10 - 7 =
        // 3 remain, "500", and the name is aod_500.
        const std::string nm(header.substr(4, header.size() - 7));
        return {"aod_" + nm, "1", "aerosol optical depth at " + nm + " nm", std::string(kAerosolOpticalThickness),
                true};
    }
    // "I1 (uA)", "I9 (nA)"
    if (header.size() > 5 && header[0] == 'I' && header.ends_with("A)")) {
        const auto open = header.find(" (");
        if (open != std::string_view::npos) {
            // For "I1 (uA)" open is 2: the channel is the 1 character after the I, and the units
            // are the 7 - 2 - 3 = 2 characters from position 4, "uA".
            const std::string channel(header.substr(1, open - 1));
            const std::string units(header.substr(open + 2, header.size() - open - 3));
            return {"current_" + channel, units, "photodiode current of channel " + channel, "", true};
        }
    }
    // Nothing is known about the column, so its units stay empty and -1 is kept as a value.
    return {nameFromText(header), "", std::string(header), "", false};
}

// direct matters for the irradiance column alone, whose header is the same for both instruments
// although the quantity differs.
ColumnMetadata SpectrumColumnMetadata(std::string_view header, bool direct) {
    if (header == "Spectral irradiance from 280-4000nm (W/m2/nm)") {
        // Only the global quantity is given a standard name. The coverage is not listed, so it
        // keeps the struct's default.
        return direct ? ColumnMetadata{"direct_normal_spectral_irradiance", "W m-2 nm-1",
                                       "direct normal spectral irradiance", "", true}
                      : ColumnMetadata{"global_horizontal_spectral_irradiance", "W m-2 nm-1",
                                       "global horizontal spectral irradiance",
                                       "surface_downwelling_radiative_flux_per_unit_wavelength_in_air", true};
    }
    if (header == "Aerosol optical depth")
        return {"aod_spectrum", "1", "spectral aerosol optical depth", std::string(kAerosolOpticalThickness), true};
    // The three transmittances are marked as model results, unlike the irradiance and the AOD.
    if (header == "Ozone transmission")
        return {"ozone_transmittance", "1", "direct-beam transmittance of ozone", "", true, std::string(kModel)};
    if (header == "Water vapour transmission")
        return {"water_vapour_transmittance", "1", "direct-beam transmittance of water vapour", "", true,
                std::string(kModel)};
    if (header == "Rayleigh scattering transmission")
        return {"rayleigh_transmittance", "1", "direct-beam transmittance of Rayleigh scattering", "", true,
                std::string(kModel)};
    // The suffix separates the name from a summary column with the same text; here -1 is taken as
    // missing.
    return {nameFromText(header) + "_spectrum", "", std::string(header), "", true};
}

}  // namespace reading
