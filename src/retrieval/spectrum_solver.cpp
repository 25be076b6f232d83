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
void aerosolsAndWaterVapour(records::Vmet& vmet, const records::AtmosphericData& atmosphericData, double elevation) {
    atmosphere::AerosolsExtinction(vmet, elevation);
    atmosphere::ExtractWaterVapourAbsorption(vmet, atmosphericData, elevation);
    atmosphere::WaterVapourAbsorption(atmosphericData.Abs_h2o, elevation, vmet.Ab_h2o, false, vmet);
}

}  // namespace

records::MaybeError getSpectrum(const reference_data::ReferenceTables& tables, records::InstrumentKind vmet_type,
                                records::Vmet& vmet, const records::Calibration& calibration,
                                records::ProcessedData& processedData, std::int64_t numVMET) {
    const double elevation = processedData.Elevation;
    const records::AtmosphericData& atmosphericData = tables.atmosphericData;

    if (auto fault = forward_model::channelBandResponsivity(vmet, calibration, tables.Responsivity)) return fault;
    forward_model::FixedAbsorbersAndScatterers(vmet, elevation, processedData.Pressure,
                                               processedData.External_Temperature, atmosphericData);
    atmosphere::CalculateOzoneTemperature(vmet, atmosphericData);
    atmosphere::ExtractOzoneAbsorption(vmet, atmosphericData, elevation, processedData.Timestamp.Month(), numVMET);

    if (vmet_type == records::InstrumentKind::Direct) {
        atmosphere::ExtractAerosolExtinction(atmosphere::AerosolPass::Water, vmet, elevation);
        aerosolsAndWaterVapour(vmet, atmosphericData, elevation);
        atmosphere::ExtractAerosolExtinction(atmosphere::AerosolPass::IR, vmet, elevation);
        aerosolsAndWaterVapour(vmet, atmosphericData, elevation);
        processedData.Irr_spectrum = forward_model::ClearSkySpectrum(vmet);
        atmosphere::CloudFilter(vmet, processedData, atmosphericData, numVMET);
        return vmet.Step_fault;
    }
    // The global instrument.
    atmosphere::ExtractAerosolExtinction(atmosphere::AerosolPass::Global, vmet, elevation);
    aerosolsAndWaterVapour(vmet, atmosphericData, elevation);
    // The clear-sky spectrum times G_vmet_factor (last), then the diffuse
    // sky below 358 nm and the cloud correction in the near infrared.
    processedData.Irr_spectrum = numeric::AmulNum(forward_model::ClearSkySpectrum(vmet), vmet.G_vmet_factor);
    atmosphere::DiffuseTransmission(vmet, atmosphericData, processedData.Irr_spectrum, elevation);
    atmosphere::CloudTransmission(vmet, atmosphericData, processedData.Irr_spectrum,
                                       processedData.External_Temperature);
    processedData.Ratio_1550nm = vmet.Ratio_1550nm;
    return vmet.Step_fault;
}

}  // namespace retrieval
