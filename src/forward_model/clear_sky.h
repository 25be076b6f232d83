// The clear-sky forward model of the instrument: for an atmosphere, the sun's
// position and one instrument, the transmittances along the beam, the direct
// normal spectrum (and, for the global instrument, the global horizontal
// spectrum) and the channel currents the instrument would measure. The
// simulator, the Langley calibration, the products' uncertainty and the
// tests ask it; the spectrum solver runs its parts (fixed_atmosphere.h,
// clear_sky_spectrum.h, channel_current.h) between its retrievals.
#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "forward_model/atmosphere_state.h"
#include "forward_model/row_context.h"
#include "numeric/array.h"
#include "records/atm_data.h"
#include "records/error.h"
#include "records/instrument_kind.h"
#include "records/vmet.h"

namespace forward_model {

// The instrument of one row as the model sees it: its channels, filters,
// band responsivities (with the calibration's factors and the row's detector
// temperature), the grid, the extraterrestrial spectrum at 1 AU and the site
// altitude, in the solver record's instrument fields; and the reference
// tables the model steps read. Every evaluation of the model works on a copy.
struct InstrumentRow {
    records::Vmet vmet;
    const records::AtmosphericData* atmosphericData = nullptr;
};

// The instrument row of context's instrument with context's calibration
// (factors and temperature coefficients as they are: a caller that wants
// other factors gives a context with another calibration) at a detector
// temperature of detectorTemperatureC, degC relative to the calibration's
// reference (DetectorTemperature of a raw row; 0 at the reference). A filter
// curve or band window the tables cannot give is an error.
std::variant<InstrumentRow, records::Error> SetUpInstrumentRow(const RowContext& context,
                                                               double detectorTemperatureC);

// The relative optical air masses of one solar elevation, by the law of
// an instrument kind (atmosphere/airmass.h: Gueymard's SMARTS fits).
struct AirMasses {
    double rayleigh = 0;
    double ozone = 0;
    double water = 0;
    double aerosol = 0;
};
AirMasses AirMassesAt(double elevationDeg, records::InstrumentKind kind);

// The model's answer. Spectra and transmittances on the grid (element i at
// 280 + i nm); currents in the instrument's unit (uA direct, nA global).
struct ClearSky {
    AirMasses airMasses;  // of the law the model was asked with
    // Along the direct beam:
    numeric::Vector rayleigh, mixedGases, traceGases, aerosols, ozone, waterVapour;  // transmittances
    numeric::Vector rayleighOpticalDepth;                                           // at the station pressure
    numeric::Vector aerosolOpticalDepth;
    numeric::Vector directNormal;  // Am0 at the day's distance times the six transmittances, W/m2/nm
    // The global instrument only (empty for the direct one):
    numeric::Vector diffuseHorizontal;  // the model's diffuse sky on a horizontal surface, W/m2/nm
    numeric::Vector globalHorizontal;   // GlobalHorizontal(directNormal, diffuseHorizontal)
    // Each channel's current (BandCurrent) of the light the instrument sees:
    // directNormal for the direct instrument, globalHorizontal for the global.
    std::vector<double> currents;
};

// The clear-sky model of one moment. The aerosol's bands are those of the
// instrument's kind (one Angstrom law gives the same optical depth in each,
// but for the direct instrument's near-infrared blend of a negative
// exponent); every air mass follows law. The global instrument's diffuse sky
// is the model's own: the gases along the diffuse path, the reference
// aerosol scaled to the state's optical depth at 500 nm, multiple scattering
// and the aerosol and Rayleigh diffuse parts. A given aerosol optical depth
// spectrum of another length than the grid is an error.
std::variant<ClearSky, records::Error> ClearSkyModel(const AtmosphereState& state, const Geometry& geometry,
                                                     const InstrumentRow& instrument, AirMassLaw law);

// ClearSkyModel in two steps, for a caller that asks about several ozone and
// water columns of the same moment (the Langley calibration): Of computes
// what the absorbing gases do not change (the instrument at the day's
// distance, the aerosol, Rayleigh scattering and the mixed and trace gases
// along the beam), With the rest; With(state.ozoneAtmCm, state.waterCm) of
// Of(state, ...) is ClearSkyModel(state, ...) to the last bit.
class ClearSkyMoment {
public:
    // The state's aerosol, pressure and temperature; its ozone and water
    // columns are not read.
    static std::variant<ClearSkyMoment, records::Error> Of(const AtmosphereState& state, const Geometry& geometry,
                                                           const InstrumentRow& instrument, AirMassLaw law);

    // The model of the moment with an ozone column (atm-cm) and a water
    // column (cm; none: no water vapour).
    ClearSky With(double ozoneAtmCm, std::optional<double> waterCm) const;

private:
    ClearSkyMoment() = default;

    records::Vmet vmet_;  // the beam's fixed part; Product_type says which air masses the steps take
    const records::AtmosphericData* atmosphericData_ = nullptr;
    records::InstrumentKind kind_ = records::InstrumentKind::Direct;  // the instrument's
    double elevationDeg_ = 0;
    double aod500_ = 0;  // the aerosol's optical depth at 500 nm, for the diffuse sky
};

// The light on a horizontal surface: directNormal x sin(elevation) plus the
// diffuse sky, element by element over the shorter of the two.
numeric::Vector GlobalHorizontal(const numeric::Vector& directNormal, const numeric::Vector& diffuseHorizontal,
                                 double elevationDeg);

// BandCurrent of every channel of the instrument row for spectrum (for light
// other than the model's, e.g. behind a cloud).
std::vector<double> BandCurrents(const InstrumentRow& instrument, const numeric::Vector& spectrum);

}  // namespace forward_model
