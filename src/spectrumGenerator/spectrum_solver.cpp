#include "spectrumGenerator/spectrum_solver.h"

#include "atmTransmission/aerosol_extinction.h"
#include "atmTransmission/cloud_filter.h"
#include "atmTransmission/cloud_transmission.h"
#include "atmTransmission/diffuse_transmission.h"
#include "atmTransmission/mixed_gases.h"
#include "atmTransmission/ozone.h"
#include "atmTransmission/rayleigh.h"
#include "atmTransmission/trace_gases.h"
#include "atmTransmission/water_vapour.h"
#include "numgo/array.h"
#include "spectrumGenerator/band_responsivity.h"
#include "spectrumGenerator/reference_data.h"

namespace spectrumGenerator {

namespace {

constexpr double kStandardPressureKpa = 101.325;
constexpr double kZeroCelsiusKelvin = 273.15;

// Aerosol extinction over the grid, then the water-vapour column retrieved
// against it and its transmittance over the whole grid.
void aerosolsAndWaterVapour(variables::Vmet& vmet, double elevation) {
    atmTransmission::AerosolsExtinction(vmet, elevation);
    atmTransmission::ExtractWaterVapourAbsorption(vmet, atmosphericData, elevation);
    atmTransmission::WaterVapourAbsorption(atmosphericData.Abs_h2o, elevation, vmet.Ab_h2o, false, vmet);
}

// Am0 times the six transmittances, multiplied left to right (W/m2/nm).
numgo::Vector clearSkySpectrum(const variables::Vmet& vmet) {
    const std::size_t n = vmet.Rayleigh_transmission.size();
    numgo::Vector spectrum(n);
    const numgo::Vector& am0 = vmet.Am0[1];
    for (std::size_t i = 0; i < n; ++i) {
        spectrum[i] = am0[i] * vmet.Rayleigh_transmission[i] * vmet.Mixed_gases_transmission[i] *
                      vmet.Trace_gases_transmission[i] * vmet.Aerosols_transmission[i] *
                      vmet.Ozone_transmission[i] * vmet.Water_vapour_transmission[i];
    }
    return spectrum;
}

}  // namespace

void fixedAbsorbersAndScatterers(variables::Vmet& vmet, const variables::ProcessedData& processedData) {
    const double elevation = processedData.Elevation;
    vmet.PressureRatio = processedData.Pressure / kStandardPressureKpa;
    vmet.TemperatureRatio = (processedData.External_Temperature + kZeroCelsiusKelvin) / kZeroCelsiusKelvin;
    vmet.TemperatureKelvin = processedData.External_Temperature + kZeroCelsiusKelvin;

    atmTransmission::RayleighScattering(vmet, elevation);
    // Both instruments take the gases along the direct beam here.
    atmTransmission::MixedGasesAbsorption(atmTransmission::Beam::Direct, vmet, atmosphericData, elevation);
    atmTransmission::TraceGasesAbsorption(atmTransmission::Beam::Direct, vmet, atmosphericData, elevation);
}

variables::MaybeError getSpectrum(variables::InstrumentKind vmet_type, variables::Vmet& vmet,
                                  const variables::Calibration& calibration, variables::ProcessedData& processedData,
                                  std::int64_t numVMET) {
    const double elevation = processedData.Elevation;

    if (auto fault = channelBandResponsivity(vmet, calibration)) return fault;
    fixedAbsorbersAndScatterers(vmet, processedData);
    atmTransmission::CalculateOzoneTemperature(vmet, atmosphericData);
    atmTransmission::ExtractOzoneAbsorption(vmet, atmosphericData, elevation, processedData.Timestamp.Month(), numVMET);

    if (vmet_type == variables::InstrumentKind::Direct) {
        atmTransmission::ExtractAerosolExtinction(atmTransmission::AerosolPass::Water, vmet, elevation);
        aerosolsAndWaterVapour(vmet, elevation);
        atmTransmission::ExtractAerosolExtinction(atmTransmission::AerosolPass::IR, vmet, elevation);
        aerosolsAndWaterVapour(vmet, elevation);
        processedData.Irr_spectrum = clearSkySpectrum(vmet);
        atmTransmission::CloudFilter(vmet, processedData, atmosphericData, numVMET);
        return vmet.Step_fault;
    }
    // The global instrument.
    atmTransmission::ExtractAerosolExtinction(atmTransmission::AerosolPass::Global, vmet, elevation);
    aerosolsAndWaterVapour(vmet, elevation);
    // The clear-sky spectrum times G_vmet_factor (last), then the diffuse
    // sky below 358 nm and the cloud correction in the near infrared.
    processedData.Irr_spectrum = numgo::AmulNum(clearSkySpectrum(vmet), vmet.G_vmet_factor);
    atmTransmission::DiffuseTransmission(vmet, atmosphericData, processedData.Irr_spectrum, elevation);
    atmTransmission::CloudTransmission(vmet, atmosphericData, processedData.Irr_spectrum,
                                       processedData.External_Temperature);
    processedData.Ratio_1550nm = vmet.Ratio_1550nm;
    return vmet.Step_fault;
}

}  // namespace spectrumGenerator
