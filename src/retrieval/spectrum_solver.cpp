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
void aerosolsAndWaterVapour(records::Vmet& vmet, const records::AtmosphericData& atmosphericData, double elevation) {
    atmosphere::AerosolsExtinction(vmet, elevation);
    atmosphere::ExtractWaterVapourAbsorption(vmet, atmosphericData, elevation);
    atmosphere::WaterVapourAbsorption(atmosphericData.Abs_h2o, elevation, vmet.results.Ab_h2o, false, vmet);
}

// Am0 times the six transmittances, multiplied left to right (W/m2/nm).
numeric::Vector clearSkySpectrum(const records::Vmet& vmet) {
    const std::size_t n = vmet.results.Rayleigh_transmission.size();
    numeric::Vector spectrum(n);
    const numeric::Vector& am0 = vmet.inputs.Am0[1];
    for (std::size_t i = 0; i < n; ++i) {
        spectrum[i] = am0[i] * vmet.results.Rayleigh_transmission[i] * vmet.results.Mixed_gases_transmission[i] *
                      vmet.results.Trace_gases_transmission[i] * vmet.results.Aerosols_transmission[i] *
                      vmet.results.Ozone_transmission[i] * vmet.results.Water_vapour_transmission[i];
    }
    return spectrum;
}

}  // namespace

void fixedAbsorbersAndScatterers(records::Vmet& vmet, const records::ProcessedData& processedData,
                                 const records::AtmosphericData& atmosphericData) {
    const double elevation = processedData.Elevation;
    vmet.inputs.PressureRatio = processedData.Pressure / records::kStandardPressureKpa;
    vmet.inputs.TemperatureRatio = (processedData.External_Temperature + records::kIcePointKelvin) / records::kIcePointKelvin;
    vmet.inputs.TemperatureKelvin = processedData.External_Temperature + records::kIcePointKelvin;

    atmosphere::RayleighScattering(vmet, elevation);
    // Both instruments take the gases along the direct beam here.
    atmosphere::MixedGasesAbsorption(atmosphere::Beam::Direct, vmet, atmosphericData, elevation);
    atmosphere::TraceGasesAbsorption(atmosphere::Beam::Direct, vmet, atmosphericData, elevation);
}

records::MaybeError getSpectrum(const reference_data::ReferenceTables& tables, records::InstrumentKind vmet_type,
                                records::Vmet& vmet, const records::Calibration& calibration,
                                records::ProcessedData& processedData, std::int64_t numVMET) {
    const double elevation = processedData.Elevation;
    const records::AtmosphericData& atmosphericData = tables.atmosphericData;

    if (auto fault = channelBandResponsivity(vmet, calibration, tables.Responsivity)) return fault;
    fixedAbsorbersAndScatterers(vmet, processedData, atmosphericData);
    atmosphere::CalculateOzoneTemperature(vmet, atmosphericData);
    atmosphere::ExtractOzoneAbsorption(vmet, atmosphericData, elevation, processedData.Timestamp.Month(), numVMET);

    if (vmet_type == records::InstrumentKind::Direct) {
        atmosphere::ExtractAerosolExtinction(atmosphere::AerosolPass::Water, vmet, elevation);
        aerosolsAndWaterVapour(vmet, atmosphericData, elevation);
        atmosphere::ExtractAerosolExtinction(atmosphere::AerosolPass::IR, vmet, elevation);
        aerosolsAndWaterVapour(vmet, atmosphericData, elevation);
        processedData.Irr_spectrum = clearSkySpectrum(vmet);
        atmosphere::CloudFilter(vmet, processedData, atmosphericData, numVMET);
        return vmet.results.Step_fault;
    }
    // The global instrument.
    atmosphere::ExtractAerosolExtinction(atmosphere::AerosolPass::Global, vmet, elevation);
    aerosolsAndWaterVapour(vmet, atmosphericData, elevation);
    // The clear-sky spectrum times G_vmet_factor (last), then the diffuse
    // sky below 358 nm and the cloud correction in the near infrared.
    processedData.Irr_spectrum = numeric::AmulNum(clearSkySpectrum(vmet), vmet.setup.G_vmet_factor);
    atmosphere::DiffuseTransmission(vmet, atmosphericData, processedData.Irr_spectrum, elevation);
    atmosphere::CloudTransmission(vmet, atmosphericData, processedData.Irr_spectrum,
                                       processedData.External_Temperature);
    processedData.Ratio_1550nm = vmet.results.Ratio_1550nm;
    return vmet.results.Step_fault;
}

}  // namespace retrieval
