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
#include "retrieval/band_responsivity.h"
#include "reference_data/reference_data.h"

namespace retrieval {

namespace {

constexpr double kStandardPressureKpa = 101.325;
constexpr double kZeroCelsiusKelvin = 273.15;

// Aerosol extinction over the grid, then the water-vapour column retrieved
// against it and its transmittance over the whole grid.
void aerosolsAndWaterVapour(records::Vmet& vmet, double elevation) {
    atmosphere::AerosolsExtinction(vmet, elevation);
    atmosphere::ExtractWaterVapourAbsorption(vmet, reference_data::atmosphericData, elevation);
    atmosphere::WaterVapourAbsorption(reference_data::atmosphericData.Abs_h2o, elevation, vmet.Ab_h2o, false, vmet);
}

// Am0 times the six transmittances, multiplied left to right (W/m2/nm).
numeric::Vector clearSkySpectrum(const records::Vmet& vmet) {
    const std::size_t n = vmet.Rayleigh_transmission.size();
    numeric::Vector spectrum(n);
    const numeric::Vector& am0 = vmet.Am0[1];
    for (std::size_t i = 0; i < n; ++i) {
        spectrum[i] = am0[i] * vmet.Rayleigh_transmission[i] * vmet.Mixed_gases_transmission[i] *
                      vmet.Trace_gases_transmission[i] * vmet.Aerosols_transmission[i] *
                      vmet.Ozone_transmission[i] * vmet.Water_vapour_transmission[i];
    }
    return spectrum;
}

}  // namespace

void fixedAbsorbersAndScatterers(records::Vmet& vmet, const records::ProcessedData& processedData) {
    const double elevation = processedData.Elevation;
    vmet.PressureRatio = processedData.Pressure / kStandardPressureKpa;
    vmet.TemperatureRatio = (processedData.External_Temperature + kZeroCelsiusKelvin) / kZeroCelsiusKelvin;
    vmet.TemperatureKelvin = processedData.External_Temperature + kZeroCelsiusKelvin;

    atmosphere::RayleighScattering(vmet, elevation);
    // Both instruments take the gases along the direct beam here.
    atmosphere::MixedGasesAbsorption(atmosphere::Beam::Direct, vmet, reference_data::atmosphericData, elevation);
    atmosphere::TraceGasesAbsorption(atmosphere::Beam::Direct, vmet, reference_data::atmosphericData, elevation);
}

records::MaybeError getSpectrum(records::InstrumentKind vmet_type, records::Vmet& vmet,
                                  const records::Calibration& calibration, records::ProcessedData& processedData,
                                  std::int64_t numVMET) {
    const double elevation = processedData.Elevation;

    if (auto fault = channelBandResponsivity(vmet, calibration)) return fault;
    fixedAbsorbersAndScatterers(vmet, processedData);
    atmosphere::CalculateOzoneTemperature(vmet, reference_data::atmosphericData);
    atmosphere::ExtractOzoneAbsorption(vmet, reference_data::atmosphericData, elevation, processedData.Timestamp.Month(), numVMET);

    if (vmet_type == records::InstrumentKind::Direct) {
        atmosphere::ExtractAerosolExtinction(atmosphere::AerosolPass::Water, vmet, elevation);
        aerosolsAndWaterVapour(vmet, elevation);
        atmosphere::ExtractAerosolExtinction(atmosphere::AerosolPass::IR, vmet, elevation);
        aerosolsAndWaterVapour(vmet, elevation);
        processedData.Irr_spectrum = clearSkySpectrum(vmet);
        atmosphere::CloudFilter(vmet, processedData, reference_data::atmosphericData, numVMET);
        return vmet.Step_fault;
    }
    // The global instrument.
    atmosphere::ExtractAerosolExtinction(atmosphere::AerosolPass::Global, vmet, elevation);
    aerosolsAndWaterVapour(vmet, elevation);
    // The clear-sky spectrum times G_vmet_factor (last), then the diffuse
    // sky below 358 nm and the cloud correction in the near infrared.
    processedData.Irr_spectrum = numeric::AmulNum(clearSkySpectrum(vmet), vmet.G_vmet_factor);
    atmosphere::DiffuseTransmission(vmet, reference_data::atmosphericData, processedData.Irr_spectrum, elevation);
    atmosphere::CloudTransmission(vmet, reference_data::atmosphericData, processedData.Irr_spectrum,
                                       processedData.External_Temperature);
    processedData.Ratio_1550nm = vmet.Ratio_1550nm;
    return vmet.Step_fault;
}

}  // namespace retrieval
