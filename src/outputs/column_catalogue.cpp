/*
 * Holds the table of output columns as compile-time data and answers lookups on it. The table's
 * order is its index: Entry, AodColumn and CurrentColumn turn enumerator values into positions by
 * arithmetic, and a static_assert stops the build when table and enumeration drift apart.
 * FindColumn goes the other way, from header text to entry, by a linear scan. SummaryColumns picks
 * the columns of one instrument in file order, and callers then fetch each header through Entry.
 * Nothing here changes at run time, so there is no order of calls to keep.
 */
#include "outputs/column_catalogue.h"

#include <algorithm>

namespace outputs {

namespace {

using enum Column;
using enum ColumnFile;
using enum ColumnKinds;
using enum MinusOne;
using enum Coverage;

// Shared by seven entries, the six summary AOD columns and the AOD spectrum, so that they cannot
// end up with different standard names.
constexpr std::string_view kAerosolOpticalThickness = "atmosphere_optical_thickness_due_to_ambient_aerosol_particles";

// The temperatures, the time zone and the sun's angles keep -1 in the
// products: it is a real value there (-1 degC, UTC-1, a sun 1 degree below
// the horizon), and an azimuth of -1 goes with its elevation.
constexpr std::array<ColumnEntry, 41> kColumnCatalogue{{
    {TimeStamp, Summary, Both, "Time stamp", "", Value, "", "local clock time of the row (site standard time)", "",
     Coordinate},
    {TimeZone, Summary, Both, "Time zone (hr)", "h", Value, "time_zone",
     "offset of the site clock from UTC (local = UTC + offset)", "", AuxiliaryInformation},
    {Elevation, Summary, Both, "Elevation (deg)", "degree", AlsoAValue, "solar_elevation", "solar elevation angle",
     "solar_elevation_angle", AuxiliaryInformation},
    {Azimuth, Summary, Both, "Azimuth (deg)", "degree", AlsoAValue, "solar_azimuth",
     "solar azimuth angle, clockwise from north", "solar_azimuth_angle", AuxiliaryInformation},
    {AirMass, Summary, Direct, "Air mass", "1", NotAvailable, "air_mass",
     "relative optical air mass, 1/sin(elevation)", "", AuxiliaryInformation},
    {AmbientTemperature, Summary, Both, "Ambient temperature (C)", "degC", AlsoAValue, "air_temperature",
     "ambient air temperature", "air_temperature", PhysicalMeasurement},
    {AmbientPressure, Summary, Both, "Ambient pressure (kPa)", "kPa", NotAvailable, "air_pressure",
     "ambient air pressure at the station", "surface_air_pressure", PhysicalMeasurement},
    {AmbientHumidity, Summary, Global, "Ambient humidity (%)", "%", NotAvailable, "relative_humidity",
     "ambient relative humidity", "relative_humidity", PhysicalMeasurement},
    {InternalTemperature, Summary, Both, "Internal temperature (C)", "degC", AlsoAValue, "internal_temperature",
     "temperature inside the instrument", "", AuxiliaryInformation},
    {InternalHumidity, Summary, Both, "Internal humidity (%)", "%", NotAvailable, "internal_humidity",
     "relative humidity inside the instrument", "", AuxiliaryInformation},
    {Dni, Summary, Direct, "DNI (W/m2)", "W m-2", NotAvailable, "dni", "direct normal irradiance, 280-4000 nm",
     "surface_direct_along_beam_shortwave_flux_in_air", PhysicalMeasurement},
    {Ghi, Summary, Global, "Global irradiance (W/m2)", "W m-2", NotAvailable, "ghi",
     "global horizontal irradiance, 280-4000 nm", "surface_downwelling_shortwave_flux_in_air", PhysicalMeasurement},
    {Ozone, Summary, Direct, "O3 (DU)", "DU", NotAvailable, "ozone", "total ozone column",
     "atmosphere_mole_content_of_ozone", PhysicalMeasurement},
    {Water, Summary, Direct, "H2O (mm)", "mm", NotAvailable, "water_vapour", "precipitable water",
     "lwe_thickness_of_atmosphere_mass_content_of_water_vapor", PhysicalMeasurement},
    {Aod368, Summary, Direct, "AOD 368 nm", "1", NotAvailable, "aod_368", "aerosol optical depth at 368 nm",
     kAerosolOpticalThickness, PhysicalMeasurement},
    {Aod412, Summary, Direct, "AOD 412 nm", "1", NotAvailable, "aod_412", "aerosol optical depth at 412 nm",
     kAerosolOpticalThickness, PhysicalMeasurement},
    {Aod500, Summary, Direct, "AOD 500 nm", "1", NotAvailable, "aod_500", "aerosol optical depth at 500 nm",
     kAerosolOpticalThickness, PhysicalMeasurement},
    {Aod675, Summary, Direct, "AOD 675 nm", "1", NotAvailable, "aod_675", "aerosol optical depth at 675 nm",
     kAerosolOpticalThickness, PhysicalMeasurement},
    {Aod862, Summary, Direct, "AOD 862 nm", "1", NotAvailable, "aod_862", "aerosol optical depth at 862 nm",
     kAerosolOpticalThickness, PhysicalMeasurement},
    {Aod1024, Summary, Direct, "AOD 1024 nm", "1", NotAvailable, "aod_1024", "aerosol optical depth at 1024 nm",
     kAerosolOpticalThickness, PhysicalMeasurement},
    {DirectCurrent1, Summary, Direct, "I1 (uA)", "uA", NotAvailable, "current_1", "photodiode current of channel 1",
     "", PhysicalMeasurement},
    {DirectCurrent2, Summary, Direct, "I2 (uA)", "uA", NotAvailable, "current_2", "photodiode current of channel 2",
     "", PhysicalMeasurement},
    {DirectCurrent3, Summary, Direct, "I3 (uA)", "uA", NotAvailable, "current_3", "photodiode current of channel 3",
     "", PhysicalMeasurement},
    {DirectCurrent4, Summary, Direct, "I4 (uA)", "uA", NotAvailable, "current_4", "photodiode current of channel 4",
     "", PhysicalMeasurement},
    {DirectCurrent5, Summary, Direct, "I5 (uA)", "uA", NotAvailable, "current_5", "photodiode current of channel 5",
     "", PhysicalMeasurement},
    {DirectCurrent6, Summary, Direct, "I6 (uA)", "uA", NotAvailable, "current_6", "photodiode current of channel 6",
     "", PhysicalMeasurement},
    {GlobalCurrent1, Summary, Global, "I1 (nA)", "nA", NotAvailable, "current_1", "photodiode current of channel 1",
     "", PhysicalMeasurement},
    {GlobalCurrent2, Summary, Global, "I2 (nA)", "nA", NotAvailable, "current_2", "photodiode current of channel 2",
     "", PhysicalMeasurement},
    {GlobalCurrent3, Summary, Global, "I3 (nA)", "nA", NotAvailable, "current_3", "photodiode current of channel 3",
     "", PhysicalMeasurement},
    {GlobalCurrent4, Summary, Global, "I4 (nA)", "nA", NotAvailable, "current_4", "photodiode current of channel 4",
     "", PhysicalMeasurement},
    {GlobalCurrent5, Summary, Global, "I5 (nA)", "nA", NotAvailable, "current_5", "photodiode current of channel 5",
     "", PhysicalMeasurement},
    {GlobalCurrent6, Summary, Global, "I6 (nA)", "nA", NotAvailable, "current_6", "photodiode current of channel 6",
     "", PhysicalMeasurement},
    {GlobalCurrent7, Summary, Global, "I7 (nA)", "nA", NotAvailable, "current_7", "photodiode current of channel 7",
     "", PhysicalMeasurement},
    {GlobalCurrent8, Summary, Global, "I8 (nA)", "nA", NotAvailable, "current_8", "photodiode current of channel 8",
     "", PhysicalMeasurement},
    {GlobalCurrent9, Summary, Global, "I9 (nA)", "nA", NotAvailable, "current_9", "photodiode current of channel 9",
     "", PhysicalMeasurement},
    {DirectSpectralIrradiance, Spectrum, Direct, "Spectral irradiance from 280-4000nm (W/m2/nm)", "W m-2 nm-1",
     NotAvailable, "direct_normal_spectral_irradiance", "direct normal spectral irradiance", "",
     PhysicalMeasurement},
    {GlobalSpectralIrradiance, Spectrum, Global, "Spectral irradiance from 280-4000nm (W/m2/nm)", "W m-2 nm-1",
     NotAvailable, "global_horizontal_spectral_irradiance", "global horizontal spectral irradiance",
     "surface_downwelling_radiative_flux_per_unit_wavelength_in_air", PhysicalMeasurement},
    {AodSpectrum, Spectrum, Direct, "Aerosol optical depth", "1", NotAvailable, "aod_spectrum",
     "spectral aerosol optical depth", kAerosolOpticalThickness, PhysicalMeasurement},
    {OzoneTransmission, Spectrum, Direct, "Ozone transmission", "1", NotAvailable, "ozone_transmittance",
     "direct-beam transmittance of ozone", "", ModelResult},
    {WaterTransmission, Spectrum, Direct, "Water vapour transmission", "1", NotAvailable,
     "water_vapour_transmittance", "direct-beam transmittance of water vapour", "", ModelResult},
    {RayleighTransmission, Spectrum, Direct, "Rayleigh scattering transmission", "1", NotAvailable,
     "rayleigh_transmittance", "direct-beam transmittance of Rayleigh scattering", "", ModelResult},
}};

// Runs at compile time and compares each entry's enumerator value with its position. An entry left
// out at the end is caught too: the array would fill the gap with a zeroed entry, whose column is
// TimeStamp (0) and not 40.
constexpr bool inColumnOrder() {
    for (std::size_t i = 0; i < kColumnCatalogue.size(); ++i)
        if (static_cast<std::size_t>(kColumnCatalogue[i].column) != i) return false;
    // Catches a table shortened together with its size: 40 entries in the right order pass the
    // loop but end at WaterTransmission. A column added after RayleighTransmission needs its name
    // here as well as its entry.
    return kColumnCatalogue.back().column == RayleighTransmission;
}
// Entry indexes the table without searching, so an entry out of place would silently hand out
// another column's header and unit; this makes it a build error.
static_assert(inColumnOrder(), "kColumnCatalogue follows the order of Column, one entry each");

// Both matches either kind. Otherwise the two comparisons must agree: Global columns with a global
// instrument give false == false, which is true, while Direct columns with a global instrument
// give true == false. A kind other than Direct therefore counts as global.
bool writtenBy(ColumnKinds kinds, records::InstrumentKind kind) {
    return kinds == Both || (kinds == Direct) == (kind == records::InstrumentKind::Direct);
}

}  // namespace

// The span views the static table, so it and the texts in its entries stay valid for the whole
// run.
std::span<const ColumnEntry> ColumnCatalogue() { return kColumnCatalogue; }

// A plain index with no range check: column must be a named enumerator, not an integer cast from
// outside the enumeration. The reference points into the static table and never dangles.
const ColumnEntry& Entry(Column column) { return kColumnCatalogue[static_cast<std::size_t>(column)]; }

// Relies on the six AOD enumerators being adjacent and in the order of the wavelengths: Aod368 is
// 14, so k = 2 gives 16, Aod500. k must stay below 6; k = 6 would already name DirectCurrent1.
Column AodColumn(std::size_t k) { return static_cast<Column>(static_cast<std::size_t>(Aod368) + k); }

// Counts on from the first channel of the kind, so the current enumerators of each kind must stay
// adjacent. k is not checked: a direct k of 5 gives DirectCurrent6, but 6 would run on into
// GlobalCurrent1, and a global 9 into DirectSpectralIrradiance.
Column CurrentColumn(records::InstrumentKind kind, std::size_t k) {
    const Column first = kind == records::InstrumentKind::Direct ? DirectCurrent1 : GlobalCurrent1;
    return static_cast<Column>(static_cast<std::size_t>(first) + k);
}

// The header must match byte for byte, including case, blanks and unit: "I1 (uA)" is found for a
// direct instrument and gives nullptr for a global one.
const ColumnEntry* FindColumn(ColumnFile file, records::InstrumentKind kind, std::string_view header) {
    const auto found = std::find_if(kColumnCatalogue.begin(), kColumnCatalogue.end(), [&](const ColumnEntry& e) {
        // The kind is part of the key because the direct and the global spectral irradiance share
        // one header text in the same file; without it the direct entry, first in the table, would
        // be returned for both.
        return e.file == file && e.header == header && writtenBy(e.kinds, kind);
    });
    // Turns the iterator into a pointer to the table's own entry, which the caller must not delete
    // and may keep.
    return found == kColumnCatalogue.end() ? nullptr : &*found;
}

std::string_view CoverageName(Coverage coverage) {
    // There is no default case, so compilers that check switches over enumerations can warn when a
    // new enumerator has no name here.
    switch (coverage) {
        case Coordinate: return "coordinate";
        case PhysicalMeasurement: return "physicalMeasurement";
        case AuxiliaryInformation: return "auxiliaryInformation";
        case ModelResult: return "modelResult";
    }
    // Reached only for a value outside the enumeration; every named enumerator returns above.
    return "physicalMeasurement";
}

// Builds the list from the four columns common to both kinds, then the kind's own measurements,
// then the currents. A direct instrument with the air mass column and six currents gets 4 + 1 + 7
// + 6 + 6 = 24 columns; a global one with nine currents gets 4 + 6 + 9 = 19. The order of the
// pushes is the order of the fields in the file, so moving one shifts the columns for every reader
// that goes by position.
std::vector<Column> SummaryColumns(const instrument::Instrument& instrument) {
    const records::InstrumentKind kind = instrument.kind;
    std::vector<Column> columns{TimeStamp, TimeZone, Elevation, Azimuth};
    if (kind == records::InstrumentKind::Global) {
        columns.insert(columns.end(), {AmbientTemperature, AmbientPressure, AmbientHumidity, InternalTemperature,
                                       InternalHumidity, Ghi});
    } else {
        // The air mass is optional per instrument and sits between the azimuth and the ambient
        // temperature; leaving it out moves all later columns one place to the left.
        if (instrument.airmassSummaryColumn) columns.push_back(AirMass);
        columns.insert(columns.end(),
                       {AmbientTemperature, AmbientPressure, InternalTemperature, InternalHumidity, Dni, Ozone, Water});
        // The bound comes from the wavelength array, so the loop stays within the range AodColumn
        // accepts.
        for (std::size_t k = 0; k < kSummaryAodWavelengthsNm.size(); ++k) columns.push_back(AodColumn(k));
    }
    // The instrument sets how many channels are shown, at most 6 for direct and 9 for global, the
    // limits of CurrentColumn.
    for (std::size_t k = 0; k < instrument.summaryCurrents; ++k) columns.push_back(CurrentColumn(kind, k));
    return columns;
}

}  // namespace outputs
