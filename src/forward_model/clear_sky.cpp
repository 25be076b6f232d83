/*
 * Computes the clear-sky spectra and the channel currents an instrument would show under a given
 * atmosphere. SetUpInstrumentRow prepares the instrument at 1 AU; ClearSkyMoment::Of copies it and
 * adds what does not depend on the ozone and water columns; With finishes the answer for one pair
 * of columns, and ClearSkyModel chains the last two. The steps pass their state through one
 * results record that later steps partly overwrite, so their order matters. Failures come back as
 * Error values from the set-up and from Of, while With has no error path.
 */
#include "forward_model/clear_sky.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "atmosphere/aerosol_extinction.h"
#include "atmosphere/airmass.h"
#include "atmosphere/constants.h"
#include "atmosphere/diffuse_scattering.h"
#include "atmosphere/mixed_gases.h"
#include "atmosphere/multiple_scattering.h"
#include "atmosphere/ozone.h"
#include "atmosphere/reference_aerosol.h"
#include "atmosphere/trace_gases.h"
#include "atmosphere/water_vapour.h"
#include "forward_model/band_responsivity.h"
#include "forward_model/channel_current.h"
#include "forward_model/clear_sky_spectrum.h"
#include "forward_model/fixed_atmosphere.h"
#include "forward_model/instrument_config.h"
#include "forward_model/row_start.h"
#include "numeric/math.h"
#include "records/constants.h"

namespace forward_model {

namespace {

using atmosphere::Constituent;

// The grid length as an unsigned size, to compare with vector sizes and to bound the loops.
constexpr std::size_t kGrid = static_cast<std::size_t>(records::kGridLength);

// The aerosol optical depth and transmittance along the beam. Runs while
// Product_type is still the instrument's kind: it picks the bands, and the
// aerosol air mass is the same for both kinds.
records::MaybeError aerosolExtinction(const Aerosol& aerosol, const records::InstrumentSetup& setup, double elv,
                                      records::RowResults& results) {
    if (const auto* law = std::get_if<AngstromAerosol>(&aerosol)) {
        // The same alpha and beta in every band.
        const double beta = law->Beta();
        // std::fill writes only the elements the arrays already have, so their lengths must be set
        // before this point.
        std::fill(results.Alpha_array_um.begin(), results.Alpha_array_um.end(), law->alpha);
        std::fill(results.Beta_array_um.begin(), results.Beta_array_um.end(), beta);
        atmosphere::AerosolsExtinction(setup, elv, results);
        return std::nullopt;
    }
    const numeric::Vector& given = std::get<AerosolOpticalDepth>(aerosol).opticalDepth;
    // The loop below and the 500 nm lookup in aod500Of both rely on this length.
    if (given.size() != kGrid) {
        return records::Error{"the aerosol optical depth spectrum holds " + std::to_string(given.size()) +
                              " values; the model's grid (280-4000 nm) has " + std::to_string(kGrid)};
    }
    const double m = atmosphere::calculateAirmass(Constituent::Aerosols, elv, setup.Product_type);
    results.Aerosols_optical_depth = given;
    results.Aerosols_transmission.resize(kGrid);
    // Beer-Lambert attenuation along the slant path: an air mass of 2 and an optical depth of 0.1
    // give exp(-0.2), about 0.819.
    for (std::size_t i = 0; i < kGrid; ++i) results.Aerosols_transmission[i] = std::exp((-m) * given[i]);
    return std::nullopt;
}

double aod500Of(const Aerosol& aerosol) {
    if (const auto* law = std::get_if<AngstromAerosol>(&aerosol)) return law->aod500;
    // Call this only after aerosolExtinction has accepted the state, because that is where the
    // length of a given spectrum is checked.
    return std::get<AerosolOpticalDepth>(aerosol).opticalDepth[atmosphere::gridIndexOf(500)];
}

// Ozone, then water vapour (none: transmittance 1 along both paths).
void absorbingGases(double ozoneAtmCm, std::optional<double> waterCm, const records::InstrumentSetup& setup,
                    const records::RowInputs& inputs, const records::AtmosphericData& atm, double elv,
                    records::RowResults& results) {
    const double ozoneAirmass = atmosphere::calculateAirmass(Constituent::O3, elv, setup.Product_type);
    atmosphere::ozoneAbsorption(ozoneAtmCm, ozoneAirmass, setup, atm, results);
    if (waterCm) {
        atmosphere::WaterVapourAbsorption(atm.Abs_h2o, elv, *waterCm, false, setup, inputs, results);
    } else {
        // Dry air still needs full vectors of ones: ClearSkyAt multiplies by the water
        // transmittance at each grid index, so an empty vector would be read past its end.
        const auto n = static_cast<std::size_t>(setup.N);
        results.Water_vapour_transmission.assign(n, 1.0);
        results.Water_vapour_transmission_diffuse.assign(n, 1.0);
    }
}

// Copies the beam's values out of the working record. It must run before diffuseSky, which reuses
// the gas fields for another path.
void keepBeam(const records::RowResults& results, ClearSky& sky) {
    sky.rayleigh = results.Rayleigh_transmission;
    sky.rayleighOpticalDepth = results.Rayleigh_optical_depth;
    sky.mixedGases = results.Mixed_gases_transmission;
    sky.traceGases = results.Trace_gases_transmission;
    sky.aerosols = results.Aerosols_transmission;
    sky.aerosolOpticalDepth = results.Aerosols_optical_depth;
    sky.ozone = results.Ozone_transmission;
    sky.waterVapour = results.Water_vapour_transmission;
}

// The diffuse sky on the beam's Rayleigh, ozone and water-vapour state; it
// replaces the mixed and trace gases with their diffuse-path values.
numeric::Vector diffuseSky(double aod500, const records::InstrumentSetup& setup, const records::RowInputs& inputs,
                           const records::AtmosphericData& atm, double elv, records::RowResults& results) {
    // Each step receives the same results record, so the sequence is part of the calculation: the
    // gases and the aerosol are set for the diffuse path first, then come the scattering parts,
    // and diffuseIrradiance fills the field that is returned.
    atmosphere::MixedGasesAbsorption(atmosphere::Beam::Diffuse, setup, inputs, atm, elv, results);
    atmosphere::TraceGasesAbsorption(atmosphere::Beam::Diffuse, setup, inputs, atm, elv, results);
    atmosphere::simulateAerosolExtinction(aod500, setup, elv, results);
    atmosphere::multipleScattering(setup, inputs, elv, results);
    atmosphere::diffuseAerosolScattering(setup, elv, results);
    atmosphere::diffuseRayleighScattering(setup, elv, results);
    atmosphere::diffuseIrradiance(setup, elv, results);
    return results.Diffuse_irradiance;
}

}  // namespace

std::variant<InstrumentRow, records::Error> SetUpInstrumentRow(const RowContext& context,
                                                               double detectorTemperatureC) {
    InstrumentRow row;
    // Borrowed, not owned: the context's tables must outlive this row and each ClearSkyMoment made
    // from it.
    row.atmosphericData = &context.tables.atmosphericData;
    // Am0 at 1 AU: every evaluation scales it to its own distance.
    row.vmet.inputs.R = 1;
    if (auto fault = SetUpInstrumentFor(row.vmet, detectorTemperatureC, context.location, context.instrument,
                                        context.tables)) {
        return *fault;
    }
    // Comes after the set-up because it reads the channels and filters of the setup, and it
    // replaces the channel rows that the band sums later use.
    if (auto fault = channelBandResponsivity(row.vmet.setup, row.vmet.inputs.Temperature, context.calibration,
                                             context.tables.Responsivity)) {
        return *fault;
    }
    return row;
}

AirMasses AirMassesAt(double elevationDeg, records::InstrumentKind kind) {
    return {atmosphere::calculateAirmass(Constituent::Rayleigh, elevationDeg, kind),
            atmosphere::calculateAirmass(Constituent::O3, elevationDeg, kind),
            atmosphere::calculateAirmass(Constituent::H2O, elevationDeg, kind),
            atmosphere::calculateAirmass(Constituent::Aerosols, elevationDeg, kind)};
}

std::variant<ClearSky, records::Error> ClearSkyModel(const AtmosphereState& state, const Geometry& geometry,
                                                     const InstrumentRow& instrument, AirMassLaw law) {
    // The state's columns enter only in the call to With, so asking in two steps gives the same
    // result as asking here.
    auto moment = ClearSkyMoment::Of(state, geometry, instrument, law);
    if (auto* fault = std::get_if<records::Error>(&moment)) return *fault;
    return std::get<ClearSkyMoment>(moment).With(state.ozoneAtmCm, state.waterCm);
}

std::variant<ClearSkyMoment, records::Error> ClearSkyMoment::Of(const AtmosphereState& state,
                                                                const Geometry& geometry,
                                                                const InstrumentRow& instrument, AirMassLaw law) {
    ClearSkyMoment moment;
    moment.atmosphericData_ = instrument.atmosphericData;
    moment.elevationDeg_ = geometry.elevationDeg;
    records::Vmet& vmet = moment.vmet_;
    vmet = instrument.vmet;
    // Saved before Product_type is replaced by the air-mass law below; With needs the instrument's
    // real kind to decide whether a diffuse sky belongs to the answer.
    moment.kind_ = vmet.setup.Product_type;
    vmet.inputs.R = geometry.earthSunDistanceAu;
    // Scales from the instrument row's own 1 AU spectrum, which stays unchanged, so using one row
    // for many moments does not compound the distances.
    vmet.inputs.Am0[1] = ExtraterrestrialAt(instrument.vmet.inputs.Am0[1], vmet.inputs.R);
    vmet.inputs.AmbientPressure_kpa = state.pressureKpa;

    // Must precede the change of Product_type, which would otherwise pick the direct instrument's
    // aerosol bands for a global instrument under DirectSlantPath.
    if (auto fault = aerosolExtinction(state.aerosol, vmet.setup, geometry.elevationDeg, vmet.results)) return *fault;
    moment.aod500_ = aod500Of(state.aerosol);
    // From here on Product_type says only which air masses the steps take.
    vmet.setup.Product_type = law == AirMassLaw::DirectSlantPath ? records::InstrumentKind::Direct : moment.kind_;
    // Neither this step nor the ozone temperature takes an ozone or water column, which is why
    // both are done once per moment and not in With.
    FixedAbsorbersAndScatterers(vmet.setup, geometry.elevationDeg, state.pressureKpa, state.temperatureC,
                                *moment.atmosphericData_, vmet.inputs, vmet.results);
    atmosphere::CalculateOzoneTemperature(vmet.inputs, *moment.atmosphericData_, vmet.results);
    return moment;
}

ClearSky ClearSkyMoment::With(double ozoneAtmCm, std::optional<double> waterCm) const {
    const records::AtmosphericData& atm = *atmosphericData_;
    const double elv = elevationDeg_;
    // The steps read the moment's set-up and inputs and write only results:
    // each question copies the results alone.
    const records::InstrumentSetup& setup = vmet_.setup;
    const records::RowInputs& inputs = vmet_.inputs;
    // A fresh copy per call keeps one question's absorption and diffuse values out of the next, so
    // With can be called repeatedly and in any order.
    records::RowResults results = vmet_.results;
    absorbingGases(ozoneAtmCm, waterCm, setup, inputs, atm, elv, results);

    ClearSky sky;
    // Uses the law's kind, not kind_, so the reported air masses are those the steps took.
    sky.airMasses = AirMassesAt(elv, setup.Product_type);
    keepBeam(results, sky);
    // Taken while the record still holds the direct-beam gases; after diffuseSky the same product
    // would mix in diffuse-path values.
    sky.directNormal = ClearSkySpectrum(inputs, results);
    // Tests kind_ because Product_type reads Direct for a global instrument under DirectSlantPath,
    // and that instrument still needs its diffuse sky. The direct instrument leaves here with both
    // horizontal spectra empty.
    if (kind_ == records::InstrumentKind::Direct) {
        sky.currents = BandCurrents(setup, sky.directNormal);
        return sky;
    }
    sky.diffuseHorizontal = diffuseSky(aod500_, setup, inputs, atm, elv, results);
    sky.globalHorizontal = GlobalHorizontal(sky.directNormal, sky.diffuseHorizontal, elv);
    sky.currents = BandCurrents(setup, sky.globalHorizontal);
    return sky;
}

numeric::Vector GlobalHorizontal(const numeric::Vector& directNormal, const numeric::Vector& diffuseHorizontal,
                                 double elevationDeg) {
    // Projects the beam onto the horizontal: at 30 degrees the sine is 0.5, so a beam of 1.2 with
    // a diffuse part of 0.1 gives 0.7. The diffuse part is already horizontal and is added
    // unscaled.
    const double sinElevation = std::sin(numeric::Deg2Rad(elevationDeg));
    numeric::Vector global(std::min(directNormal.size(), diffuseHorizontal.size()));
    for (std::size_t i = 0; i < global.size(); ++i) {
        const double horizontalBeam = directNormal[i] * sinElevation;
        global[i] = horizontalBeam + diffuseHorizontal[i];
    }
    return global;
}

// Forwards to the overload on the setup, so the row must come from SetUpInstrumentRow, which fills
// the responsivities.
std::vector<double> BandCurrents(const InstrumentRow& instrument, const numeric::Vector& spectrum) {
    return BandCurrents(instrument.vmet.setup, spectrum);
}

}  // namespace forward_model
