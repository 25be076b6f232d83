/*
 * Retrieves the state of the atmosphere from the measured channel currents and builds the spectrum
 * from it. The steps hand their findings on through vmet.results, so the order of calls is part of
 * the method. Ozone is solved for both instruments alike; then the direct branch makes two aerosol
 * and water-vapour rounds and the global branch one. processedData gives the solar elevation and
 * weather values and takes the spectrum.
 */
#include "retrieval/spectrum_solver.h"

#include "atmosphere/aerosol_extinction.h"
#include "atmosphere/cloud_filter.h"
#include "atmosphere/cloud_transmission.h"
#include "atmosphere/diffuse_transmission.h"
#include "atmosphere/ozone.h"
#include "atmosphere/water_vapour.h"
#include "forward_model/band_responsivity.h"
#include "forward_model/clear_sky_spectrum.h"
#include "forward_model/fixed_atmosphere.h"
#include "numeric/array.h"
#include "reference_data/reference_data.h"

namespace retrieval {

namespace {

// Aerosol extinction over the grid, then the water-vapour column retrieved
// against it and its transmittance over the whole grid.
void aerosolsAndWaterVapour(const records::InstrumentSetup& setup, const records::RowInputs& inputs,
                            const records::AtmosphericData& atmosphericData, double elevation,
                            records::RowResults& results) {
    atmosphere::AerosolsExtinction(setup, elevation, results);
    atmosphere::ExtractWaterVapourAbsorption(setup, inputs, atmosphericData, elevation, results);
    // Takes the column that ExtractWaterVapourAbsorption has just left in results.Ab_h2o, so the
    // two calls cannot change places.
    atmosphere::WaterVapourAbsorption(atmosphericData.Abs_h2o, elevation, results.Ab_h2o, false, setup, inputs,
                                      results);
}

}  // namespace

records::MaybeError getSpectrum(const reference_data::ReferenceTables& tables, records::InstrumentKind vmet_type,
                                records::Vmet& vmet, const records::Calibration& calibration,
                                records::ProcessedData& processedData, std::int64_t numVMET) {
    const double elevation = processedData.Elevation;
    const records::AtmosphericData& atmosphericData = tables.atmosphericData;

    // The band set-up is the last write to the instrument's part.
    if (auto fault = forward_model::channelBandResponsivity(vmet.setup, vmet.inputs.Temperature, calibration,
                                                            tables.Responsivity)) {
        return fault;
    }
    const records::InstrumentSetup& setup = vmet.setup;
    const records::RowInputs& inputs = vmet.inputs;
    records::RowResults& results = vmet.results;
    // Gets vmet.inputs itself rather than the const view, so it may still change the inputs; the
    // steps below see such changes through the reference.
    forward_model::FixedAbsorbersAndScatterers(setup, elevation, processedData.Pressure,
                                               processedData.External_Temperature, atmosphericData, vmet.inputs,
                                               results);
    // The ozone temperature goes into results before the ozone retrieval runs on them.
    atmosphere::CalculateOzoneTemperature(inputs, atmosphericData, results);
    atmosphere::ExtractOzoneAbsorption(setup, inputs, atmosphericData, elevation, processedData.Timestamp.Month(),
                                       numVMET, results);

    if (vmet_type == records::InstrumentKind::Direct) {
        atmosphere::ExtractAerosolExtinction(atmosphere::AerosolPass::Water, setup, inputs, elevation, results);
        aerosolsAndWaterVapour(setup, inputs, atmosphericData, elevation, results);
        // Second round: the IR pass runs with the water vapour of the first round already in
        // results, and the repeated helper call brings extinction and water vapour in line with
        // the new aerosol fit.
        atmosphere::ExtractAerosolExtinction(atmosphere::AerosolPass::IR, setup, inputs, elevation, results);
        aerosolsAndWaterVapour(setup, inputs, atmosphericData, elevation, results);
        processedData.Irr_spectrum = forward_model::ClearSkySpectrum(inputs, results);
        // Finds the spectrum to screen in processedData, so it must follow the assignment above.
        atmosphere::CloudFilter(setup, inputs, processedData, results);
        // A fault noted by a retrieval step is reported only here, so Irr_spectrum has already
        // been written when one is returned.
        return results.Step_fault;
    }
    // The global instrument.
    atmosphere::ExtractAerosolExtinction(atmosphere::AerosolPass::Global, setup, inputs, elevation, results);
    aerosolsAndWaterVapour(setup, inputs, atmosphericData, elevation, results);
    // The clear-sky spectrum times G_vmet_factor (last), then the diffuse
    // sky below 358 nm and the cloud correction in the near infrared.
    processedData.Irr_spectrum = numeric::AmulNum(forward_model::ClearSkySpectrum(inputs, results),
                                                  setup.G_vmet_factor);
    atmosphere::DiffuseTransmission(setup, inputs, atmosphericData, processedData.Irr_spectrum, elevation, results);
    atmosphere::CloudTransmission(setup, atmosphericData, processedData.Irr_spectrum,
                                  processedData.External_Temperature, results);
    // Copied after the cloud step, once the model steps that write results have run.
    processedData.Ratio_1550nm = results.Ratio_1550nm;
    return results.Step_fault;
}

}  // namespace retrieval
