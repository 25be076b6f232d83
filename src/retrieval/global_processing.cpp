// The row driver of the global instrument.
#include "numeric/array.h"
#include "forward_model/channel_currents.h"
#include "retrieval/row_processing.h"
#include "forward_model/row_start.h"
#include "retrieval/spectrum_solver.h"

namespace retrieval {

RowOutcome ProcessGlobalRawData(const raw_input::CheckedRow& row, const forward_model::RowContext& context,
                                records::ProcessedData& processedData) {
    const instrument::Instrument& instrument = context.instrument;
    const records::RawData& rawData = row.row;
    records::Vmet vmet;
    forward_model::startRow(row, context.location, instrument, vmet.inputs, processedData);

    vmet.setup.Number_of_vmet_channels = static_cast<std::int64_t>(instrument.channelCount());
    vmet.setup.Current_threshold = instrument.currentThreshold;
    vmet.setup.Product_type = instrument.kind;
    vmet.inputs.Channel_current =
        forward_model::ChannelCurrents(instrument, rawData.Channel_Voltage, context.calibration);
    // Needs the currents and the threshold set above and the elevation from startRow, which is -1
    // for an implausible row and so ends it here.
    if (!forward_model::IsUsableRow(vmet.inputs.Channel_current, vmet.setup.Current_threshold,
                                    processedData.Elevation)) {
        // O3, H2o and Aod are left alone, since this driver does not write them for a usable row
        // either.
        processedData.Irr_1200 = -1;
        processedData.Irr_4000 = -1;
        processedData.Channel_Current = numeric::ArrayOf(-1, vmet.setup.Number_of_vmet_channels);
        return {false, std::nullopt};
    }

    if (auto fault = forward_model::setUpInstrument(vmet, rawData, context.calibration, context.location, instrument,
                                                    context.tables)) {
        return {false, fault};
    }
    // The solve sees the calibration factors divided by G_vmet_factor. It
    // works on a private copy, so the caller's calibration stays bit for bit
    // as it was, also when the row is abandoned.
    records::Calibration solveCalibration = context.calibration;
    // G_vmet_factor is set by setUpInstrument, so the division cannot move above that call. With a
    // factor of 2, a calibration factor of 10 reaches the solver as 5, and getSpectrum later
    // multiplies the clear-sky spectrum by the same 2.
    solveCalibration.CalibrationFactors = numeric::AdivNum(context.calibration.CalibrationFactors,
                                                           vmet.setup.G_vmet_factor);

    if (auto fault = getSpectrum(context.tables, instrument.kind, vmet, solveCalibration, processedData,
                                 context.currentVMET)) {
        return {false, fault};
    }
    // Integrates Irr_spectrum, so it has to wait until getSpectrum has applied the diffuse and
    // cloud corrections.
    forward_model::broadbandIrradiance(processedData);
    // The currents are moved only now because the solve reads them from vmet.inputs.
    processedData.Channel_Current = std::move(vmet.inputs.Channel_current);
    return {true, std::nullopt};
}

}  // namespace retrieval
