#include "retrieval/row_start.h"

#include "retrieval/channel_currents.h"
#include "retrieval/instrument_config.h"
#include "retrieval/irradiance.h"
#include "raw_input/raw_validation.h"
#include "reference_data/reference_data.h"
#include "retrieval/sun_position.h"

namespace retrieval {

bool startRow(records::RawData& rawData, const records::GeoLocation& loc, HumidityReport humidity,
              records::Vmet& vmet, records::ProcessedData& processedData) {
    const bool implausible = raw_input::RawDataValidation(rawData);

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

records::MaybeError setUpInstrument(records::Vmet& vmet, const records::RawData& rawData,
                                      const records::Calibration& calibration, const records::GeoLocation& loc) {
    if (auto fault = configureInstrument(vmet, calibration.SerialNumber, reference_data::filter)) return fault;
    if (records::IsDirectInstrument(calibration.SerialNumber)) {
        vmet.Temperature = DirectDetectorTemperature(calibration.SerialNumber, rawData.Internal_Temperature,
                                                     rawData.External_Temperature, calibration.It1CalibrationFactor,
                                                     calibration.ReferenceTemperature);
        vmet.Si_responsivity = &reference_data::Responsivity.Si_responsivity_BPW20RF;
    } else {
        vmet.Temperature = GlobalDetectorTemperature(rawData.Internal_Temperature, calibration.ReferenceTemperature);
        vmet.Si_responsivity = &reference_data::Responsivity.Si_responsivity_s2386_44k;
    }
    vmet.Altitude = loc.Altitude;
    vmet.AmbientPressure_kpa = rawData.Pressure;
    initVMET(vmet);
    determineAerosolsChannelIndice(vmet);
    return std::nullopt;
}

void broadbandIrradiance(records::ProcessedData& processedData) {
    const auto irradiance = CalculateIrradiance(processedData.Irr_spectrum, {{280, 1200}, {280, 4000}});
    processedData.Irr_1200 = irradiance[0];
    processedData.Irr_4000 = irradiance[1];
}

}  // namespace retrieval
