#include "retrieval/spectrum_solver.h"

#include "atmosphere/aerosol_extinction.h"
#include "atmosphere/cloud_filter.h"
#include "atmosphere/cloud_transmission.h"
#include "atmosphere/diffuse_transmission.h"
#include "atmosphere/mixed_gases.h"
#include "atmosphere/ozone.h"
#include "atmosphere/rayleigh.h"
#include "atmosphere/trace_gases.h"
#include "atmosphere/water_vapour.h"
#include "numeric/array.h"
#include "records/constants.h"
#include "reference_data/reference_data.h"
#include "retrieval/band_responsivity.h"

namespace retrieval {

namespace {


// Aerosol extinction over the grid, then the water-vapour column retrieved
// against it and its transmittance over the whole grid.
void aerosolsAndWaterVapour(const records::InstrumentSetup& setup, const records::RowInputs& inputs,
                            const records::AtmosphericData& atmosphericData, double elevation,
                            records::RowResults& results) {
    atmosphere::AerosolsExtinction(setup, elevation, results);
    atmosphere::ExtractWaterVapourAbsorption(setup, inputs, atmosphericData, elevation, results);
    atmosphere::WaterVapourAbsorption(atmosphericData.Abs_h2o, elevation, results.Ab_h2o, false, setup, inputs,
                                      results);
}

// Am0 times the six transmittances, multiplied left to right (W/m2/nm).
numeric::Vector clearSkySpectrum(const records::RowInputs& inputs, const records::RowResults& results) {
    const std::size_t n = results.Rayleigh_transmission.size();
    numeric::Vector spectrum(n);
    const numeric::Vector& am0 = inputs.Am0[1];
    for (std::size_t i = 0; i < n; ++i) {
        spectrum[i] = am0[i] * results.Rayleigh_transmission[i] * results.Mixed_gases_transmission[i] *
                      results.Trace_gases_transmission[i] * results.Aerosols_transmission[i] *
                      results.Ozone_transmission[i] * results.Water_vapour_transmission[i];
    }
    return spectrum;
}

}  // namespace

void fixedAbsorbersAndScatterers(const records::InstrumentSetup& setup, const records::ProcessedData& processedData,
                                 const records::AtmosphericData& atmosphericData, records::RowInputs& inputs,
                                 records::RowResults& results) {
    const double elevation = processedData.Elevation;
    inputs.PressureRatio = processedData.Pressure / records::kStandardPressureKpa;
    inputs.TemperatureRatio = (processedData.External_Temperature + records::kIcePointKelvin) / records::kIcePointKelvin;
    inputs.TemperatureKelvin = processedData.External_Temperature + records::kIcePointKelvin;

    atmosphere::RayleighScattering(results.Wavelength_array, inputs.PressureRatio, elevation, setup.Product_type,
                                   results);
    // Both instruments take the gases along the direct beam here.
    atmosphere::MixedGasesAbsorption(atmosphere::Beam::Direct, setup, inputs, atmosphericData, elevation, results);
    atmosphere::TraceGasesAbsorption(atmosphere::Beam::Direct, setup, inputs, atmosphericData, elevation, results);
}

records::MaybeError getSpectrum(const reference_data::ReferenceTables& tables, records::InstrumentKind vmet_type,
                                records::Vmet& vmet, const records::Calibration& calibration,
                                records::ProcessedData& processedData, std::int64_t numVMET) {
    const double elevation = processedData.Elevation;
    const records::AtmosphericData& atmosphericData = tables.atmosphericData;

    // The band set-up is the last write to the instrument's part.
    if (auto fault = channelBandResponsivity(vmet.setup, vmet.inputs.Temperature, calibration, tables.Responsivity)) {
        return fault;
    }
    const records::InstrumentSetup& setup = vmet.setup;
    const records::RowInputs& inputs = vmet.inputs;
    records::RowResults& results = vmet.results;
    fixedAbsorbersAndScatterers(setup, processedData, atmosphericData, vmet.inputs, results);
    atmosphere::CalculateOzoneTemperature(inputs, atmosphericData, results);
    atmosphere::ExtractOzoneAbsorption(setup, inputs, atmosphericData, elevation, processedData.Timestamp.Month(),
                                       numVMET, results);

    if (vmet_type == records::InstrumentKind::Direct) {
        atmosphere::ExtractAerosolExtinction(atmosphere::AerosolPass::Water, setup, inputs, elevation, results);
        aerosolsAndWaterVapour(setup, inputs, atmosphericData, elevation, results);
        atmosphere::ExtractAerosolExtinction(atmosphere::AerosolPass::IR, setup, inputs, elevation, results);
        aerosolsAndWaterVapour(setup, inputs, atmosphericData, elevation, results);
        processedData.Irr_spectrum = clearSkySpectrum(inputs, results);
        atmosphere::CloudFilter(setup, inputs, processedData, results);
        return results.Step_fault;
    }
    // The global instrument.
    atmosphere::ExtractAerosolExtinction(atmosphere::AerosolPass::Global, setup, inputs, elevation, results);
    aerosolsAndWaterVapour(setup, inputs, atmosphericData, elevation, results);
    // The clear-sky spectrum times G_vmet_factor (last), then the diffuse
    // sky below 358 nm and the cloud correction in the near infrared.
    processedData.Irr_spectrum = numeric::AmulNum(clearSkySpectrum(inputs, results), setup.G_vmet_factor);
    atmosphere::DiffuseTransmission(setup, inputs, atmosphericData, processedData.Irr_spectrum, elevation, results);
    atmosphere::CloudTransmission(setup, atmosphericData, processedData.Irr_spectrum,
                                  processedData.External_Temperature, results);
    processedData.Ratio_1550nm = results.Ratio_1550nm;
    return results.Step_fault;
}

}  // namespace retrieval
