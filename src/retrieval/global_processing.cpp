// The row driver of the global instrument.
#include "numeric/array.h"
#include "retrieval/channel_currents.h"
#include "retrieval/row_processing.h"
#include "retrieval/row_start.h"
#include "retrieval/spectrum_solver.h"

namespace retrieval {

namespace {

constexpr double kGlobalCurrentThreshold = 0.00001;

}  // namespace

RowOutcome ProcessGlobalRawData(records::RawData& rawData, const records::Calibration& calibration,
                                const records::GeoLocation& loc, records::ProcessedData& processedData,
                                std::int64_t currentVMET) {
    records::Vmet vmet;
    const bool positioned = startRow(rawData, loc, HumidityReport::TwoSensors, vmet, processedData);

    const std::size_t channels = InstrumentChannelCount(calibration.SerialNumber);
    vmet.Number_of_vmet_channels = static_cast<std::int64_t>(channels);
    vmet.Current_threshold = kGlobalCurrentThreshold;
    vmet.Product_type = records::InstrumentKind::Global;
    vmet.Channel_current = GlobalChannelCurrents(calibration.SerialNumber, rawData.Channel_Voltage);
    if (!IsUsableRow(vmet.Channel_current, vmet.Current_threshold, processedData.Elevation)) {
        processedData.Irr_1200 = -1;
        processedData.Irr_4000 = -1;
        processedData.Channel_Current = numeric::ArrayOf(-1, vmet.Number_of_vmet_channels);
        return {false, positioned, std::nullopt};
    }

    if (auto fault = setUpInstrument(vmet, rawData, calibration, loc)) return {false, positioned, fault};
    // The solve sees the calibration factors divided by G_vmet_factor. It
    // works on a private copy, so the caller's calibration stays bit for bit
    // as it was, also when the row is abandoned.
    records::Calibration solveCalibration = calibration;
    solveCalibration.CalibrationFactors = numeric::AdivNum(calibration.CalibrationFactors, vmet.G_vmet_factor);

    if (auto fault =
            getSpectrum(records::InstrumentKind::Global, vmet, solveCalibration, processedData, currentVMET)) {
        return {false, positioned, fault};
    }
    broadbandIrradiance(processedData);
    processedData.Channel_Current = std::move(vmet.Channel_current);
    return {true, positioned, std::nullopt};
}

}  // namespace retrieval
