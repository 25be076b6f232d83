// The catalogue of the columns quillon writes: the daily summary of both
// instrument kinds and the spectrum files. For each column: its header text,
// byte for byte as written; its unit (UDUNITS-2); what quillon's -1 means in
// it; and what the products make of it: the NetCDF variable's name and long
// name, its CF standard name and its ACDD coverage_content_type.
//
// The summary and spectrum writers take their headers from here;
// varomet-products and the Python package find columns by their entry, not
// by repeating the header text; docs/outputs.md's column catalogue is
// checked against it (tests/outputs/column_catalogue_test.cpp).
//
// Standard names, each an entry (not an alias) of the CF Standard Name Table
// version 83: solar_elevation_angle, solar_azimuth_angle, air_temperature,
// surface_air_pressure, relative_humidity,
// surface_direct_along_beam_shortwave_flux_in_air (direct normal
// irradiance), surface_downwelling_shortwave_flux_in_air (global horizontal
// irradiance), surface_downwelling_radiative_flux_per_unit_wavelength_in_air
// (the global spectrum; the table's canonical name, not its alias
// surface_downwelling_spectral_radiative_flux_in_air),
// atmosphere_mole_content_of_ozone (in DU, which UDUNITS defines as a mole
// content), lwe_thickness_of_atmosphere_mass_content_of_water_vapor,
// atmosphere_optical_thickness_due_to_ambient_aerosol_particles. Left
// without one: the direct normal spectrum (the table has no spectral
// along-beam name; its "downwelling ... per_unit_wavelength" names mean flux
// through a horizontal surface), the instrument's internal temperature and
// humidity, the photodiode currents, the air mass, the time zone and the gas
// transmittances.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "instrument/instrument.h"
#include "records/instrument_kind.h"

namespace outputs {

// Every column quillon writes, in the order of kColumnCatalogue.
enum class Column : std::uint8_t {
    TimeStamp,
    TimeZone,
    Elevation,
    Azimuth,
    AirMass,
    AmbientTemperature,
    AmbientPressure,
    AmbientHumidity,
    InternalTemperature,
    InternalHumidity,
    Dni,
    Ghi,
    Ozone,
    Water,
    Aod368,
    Aod412,
    Aod500,
    Aod675,
    Aod862,
    Aod1024,
    DirectCurrent1,
    DirectCurrent2,
    DirectCurrent3,
    DirectCurrent4,
    DirectCurrent5,
    DirectCurrent6,
    GlobalCurrent1,
    GlobalCurrent2,
    GlobalCurrent3,
    GlobalCurrent4,
    GlobalCurrent5,
    GlobalCurrent6,
    GlobalCurrent7,
    GlobalCurrent8,
    GlobalCurrent9,
    DirectSpectralIrradiance,
    GlobalSpectralIrradiance,
    AodSpectrum,
    OzoneTransmission,
    WaterTransmission,
    RayleighTransmission,
};

// The file a column belongs to.
enum class ColumnFile : std::uint8_t { Summary, Spectrum };

// The instruments that write a column.
enum class ColumnKinds : std::uint8_t { Both, Direct, Global };

// What quillon's -1 means in a column.
enum class MinusOne : std::uint8_t {
    Value,         // nothing: the column has no mark (the time stamp, the time zone)
    NotAvailable,  // "not available", never a real value there: the products hold NaN or an empty cell
    AlsoAValue,    // "not available", but also a real value there (-1 degC, the sun 1 degree below the
                   // horizon): the products keep it as a value
};

// ACDD-1.3 coverage_content_type of the column's NetCDF variable.
enum class Coverage : std::uint8_t { Coordinate, PhysicalMeasurement, AuxiliaryInformation, ModelResult };

struct ColumnEntry {
    Column column;
    ColumnFile file;
    ColumnKinds kinds;
    std::string_view header;        // as written
    std::string_view unit;          // UDUNITS-2; empty: text (the time stamp)
    MinusOne minusOne;
    std::string_view variable;      // the products' NetCDF variable; empty: none of its own
    std::string_view longName;
    std::string_view standardName;  // CF; empty: none fits
    Coverage coverage;
};

// The wavelengths (nm) of the summary's six AOD columns, Column::Aod368 on.
inline constexpr std::array<double, 6> kSummaryAodWavelengthsNm{368, 412, 500, 675, 862, 1024};

// Every entry, in the order of Column.
std::span<const ColumnEntry> ColumnCatalogue();

const ColumnEntry& Entry(Column column);

// The AOD column at kSummaryAodWavelengthsNm[k].
Column AodColumn(std::size_t k);

// The current column of channel k (0-based; below 6 direct, 9 global) of the kind.
Column CurrentColumn(records::InstrumentKind kind, std::size_t k);

// The entry of a header in a file of the kind; nullptr when quillon writes
// no such column there.
const ColumnEntry* FindColumn(ColumnFile file, records::InstrumentKind kind, std::string_view header);

// "coordinate", "physicalMeasurement", "auxiliaryInformation", "modelResult".
std::string_view CoverageName(Coverage coverage);

// The daily summary's columns of the instrument, in the order written.
std::vector<Column> SummaryColumns(const instrument::Instrument& instrument);

}  // namespace outputs
