#include "forward_model/row_start.h"

#include "forward_model/channel_currents.h"
#include "forward_model/instrument_config.h"
#include "forward_model/irradiance.h"
#include "forward_model/sun_position.h"

namespace forward_model {

void startRow(const raw_input::CheckedRow& row, const records::GeoLocation& loc,
              const instrument::Instrument& instrument, records::RowInputs& inputs,
              records::ProcessedData& processedData) {
    const records::RawData& rawData = row.row;
    processedData.Timestamp = rawData.Timestamps;
    processedData.Timezone = rawData.Timezone;
    processedData.External_Temperature = rawData.External_Temperature;
    processedData.Internal_Temperature = rawData.Internal_Temperature;
    processedData.External_Humidity = rawData.External_Humidity;
    processedData.Internal_Humidity =
        instrument.rawFile.humiditySensors == 1 ? rawData.External_Humidity : rawData.Internal_Humidity;
    processedData.Pressure = rawData.Pressure;

    if (row.implausible) {
        processedData.Elevation = -1;
        processedData.Azimuth = -1;
        return;
    }
    getSolarPosition(loc, inputs, processedData);
}

StartedRow StartRow(const raw_input::CheckedRow& row, const RowContext& context) {
    StartedRow started;
    records::RowInputs inputs;
    startRow(row, context.location, context.instrument, inputs, started.processed);
    started.geometry = Geometry{started.processed.Elevation, inputs.R};
    return started;
}

records::MaybeError SetUpInstrumentFor(records::Vmet& vmet, double detectorTemperatureC,
                                       const records::GeoLocation& loc, const instrument::Instrument& instrument,
                                       const reference_data::ReferenceTables& tables) {
    if (auto fault = configureInstrument(vmet, instrument, tables.filter)) return fault;
    vmet.inputs.Temperature = detectorTemperatureC;
    vmet.setup.Si_responsivity = &(tables.Responsivity.*instrument.siliconDetector);
    vmet.inputs.Altitude = loc.Altitude;
    initVMET(vmet, tables.atmosphericData.Am0_ref);
    determineAerosolsChannelIndice(vmet);
    return std::nullopt;
}

records::MaybeError setUpInstrument(records::Vmet& vmet, const records::RawData& rawData,
                                    const records::Calibration& calibration, const records::GeoLocation& loc,
                                    const instrument::Instrument& instrument,
                                    const reference_data::ReferenceTables& tables) {
    vmet.inputs.AmbientPressure_kpa = rawData.Pressure;
    return SetUpInstrumentFor(vmet, DetectorTemperature(instrument.temperatureLaw, rawData, calibration), loc,
                              instrument, tables);
}

void broadbandIrradiance(records::ProcessedData& processedData) {
    const auto irradiance = CalculateIrradiance(processedData.Irr_spectrum, {{280, 1200}, {280, 4000}});
    processedData.Irr_1200 = irradiance[0];
    processedData.Irr_4000 = irradiance[1];
}

}  // namespace forward_model
