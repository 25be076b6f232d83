/*
 * Carries a raw row to the state the solver expects and turns its finished spectrum into two
 * totals. startRow runs first and fills the record and, through the solar position, the Earth-Sun
 * distance in inputs. setUpInstrument then prepares vmet for a usable row, and broadbandIrradiance
 * runs after the solve.
 */
#include "retrieval/row_start.h"

#include "retrieval/channel_currents.h"
#include "retrieval/instrument_config.h"
#include "retrieval/irradiance.h"
#include "retrieval/sun_position.h"

namespace retrieval {

void startRow(const raw_input::CheckedRow& row, const records::GeoLocation& loc,
              const instrument::Instrument& instrument, records::RowInputs& inputs,
              records::ProcessedData& processedData) {
    const records::RawData& rawData = row.row;
    processedData.Timestamp = rawData.Timestamps;
    processedData.Timezone = rawData.Timezone;
    processedData.External_Temperature = rawData.External_Temperature;
    processedData.Internal_Temperature = rawData.Internal_Temperature;
    processedData.External_Humidity = rawData.External_Humidity;
    // With one humidity sensor the raw internal value is ignored and the external reading is
    // reported twice.
    processedData.Internal_Humidity =
        instrument.rawFile.humiditySensors == 1 ? rawData.External_Humidity : rawData.Internal_Humidity;
    processedData.Pressure = rawData.Pressure;

    // The early return leaves inputs.R without a value; the elevation of -1 makes the row drivers
    // turn the row away before initVMET needs R.
    if (row.implausible) {
        processedData.Elevation = -1;
        processedData.Azimuth = -1;
        return;
    }
    getSolarPosition(loc, inputs, processedData);
}

records::MaybeError setUpInstrument(records::Vmet& vmet, const records::RawData& rawData,
                                    const records::Calibration& calibration, const records::GeoLocation& loc,
                                    const instrument::Instrument& instrument,
                                    const reference_data::ReferenceTables& tables) {
    if (auto fault = configureInstrument(vmet, instrument, tables.filter)) return fault;
    vmet.inputs.Temperature = DetectorTemperature(instrument.temperatureLaw, rawData, calibration);
    // Stores the address of a table, not a copy, so tables must outlive vmet.
    vmet.setup.Si_responsivity = &(tables.Responsivity.*instrument.siliconDetector);
    vmet.inputs.Altitude = loc.Altitude;
    vmet.inputs.AmbientPressure_kpa = rawData.Pressure;
    // Comes after configureInstrument, which supplies N_half_band and the aerosol channel count,
    // and after startRow, which supplies R.
    initVMET(vmet, tables.atmosphericData.Am0_ref);
    determineAerosolsChannelIndice(vmet);
    return std::nullopt;
}

void broadbandIrradiance(records::ProcessedData& processedData) {
    const auto irradiance = CalculateIrradiance(processedData.Irr_spectrum, {{280, 1200}, {280, 4000}});
    processedData.Irr_1200 = irradiance[0];
    processedData.Irr_4000 = irradiance[1];
}

}  // namespace retrieval
