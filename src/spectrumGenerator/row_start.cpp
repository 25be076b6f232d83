#include "spectrumGenerator/row_start.h"

#include "spectrumGenerator/channel_currents.h"
#include "spectrumGenerator/instrument_config.h"
#include "spectrumGenerator/irradiance.h"
#include "spectrumGenerator/raw_validation.h"
#include "spectrumGenerator/reference_data.h"
#include "spectrumGenerator/solar_position.h"

namespace spectrumGenerator {

bool startRow(variables::RawData& rawData, const variables::GeoLocation& loc, HumidityReport humidity,
              variables::Vmet& vmet, variables::ProcessedData& processedData) {
    const bool implausible = RawDataValidation(rawData);

    processedData.Timestamp = rawData.Timestamps;
    processedData.Timezone = rawData.Timezone;
    processedData.External_Temperature = rawData.External_Temperature;
    processedData.Internal_Temperature = rawData.Internal_Temperature;
    processedData.External_Humidity = rawData.External_Humidity;
    processedData.Internal_Humidity =
        humidity == HumidityReport::SingleSensor ? rawData.External_Humidity : rawData.Internal_Humidity;
    processedData.Pressure = rawData.Pressure;

    if (implausible) {
        processedData.Elevation = -1;
        processedData.Azimuth = -1;
        return false;
    }
    return getSolarPosition(loc, vmet, processedData);
}

variables::MaybeError setUpInstrument(variables::Vmet& vmet, const variables::RawData& rawData,
                                      const variables::Calibration& calibration, const variables::GeoLocation& loc) {
    if (auto fault = configureInstrument(vmet, calibration.SerialNumber, filter)) return fault;
    if (variables::IsDirectInstrument(calibration.SerialNumber)) {
        vmet.Temperature = DirectDetectorTemperature(calibration.SerialNumber, rawData.Internal_Temperature,
                                                     rawData.External_Temperature, calibration.It1CalibrationFactor,
                                                     calibration.ReferenceTemperature);
        vmet.Si_responsivity = &Responsivity.Si_responsivity_BPW20RF;
    } else {
        vmet.Temperature = GlobalDetectorTemperature(rawData.Internal_Temperature, calibration.ReferenceTemperature);
        vmet.Si_responsivity = &Responsivity.Si_responsivity_s2386_44k;
    }
    vmet.Altitude = loc.Altitude;
    vmet.AmbientPressure_kpa = rawData.Pressure;
    initVMET(vmet);
    determineAerosolsChannelIndice(vmet);
    return std::nullopt;
}

void broadbandIrradiance(variables::ProcessedData& processedData) {
    const auto irradiance = CalculateIrradiance(processedData.Irr_spectrum, {{280, 1200}, {280, 4000}});
    processedData.Irr_1200 = irradiance[0];
    processedData.Irr_4000 = irradiance[1];
}

}  // namespace spectrumGenerator
