// The row driver of the direct instrument.
#include <array>

#include "forward_model/channel_currents.h"
#include "forward_model/row_start.h"
#include "numeric/array.h"
#include "retrieval/ozone_correction.h"
#include "retrieval/row_processing.h"
#include "retrieval/spectrum_solver.h"

namespace retrieval {

namespace {

// Grid indices of the reported aerosol optical depths:
// 368, 412, 500, 610, 788, 862, 946 and 1024 nm.
constexpr std::array<std::size_t, 8> kAodIndices{88, 132, 220, 330, 508, 582, 666, 744};

// The -1 marks a value as not produced. The AOD and current arrays still get one entry per
// wavelength and per channel.
void noSpectrum(records::ProcessedData& processedData, std::int64_t channels) {
    processedData.Irr_1200 = -1;
    processedData.Irr_4000 = -1;
    processedData.O3 = -1;
    processedData.H2o = -1;
    processedData.Aod = numeric::ArrayOf(-1, kAodIndices.size());
    processedData.Channel_Current = numeric::ArrayOf(-1, channels);
}

}  // namespace

RowOutcome ProcessDirectRawData(const raw_input::CheckedRow& row, const forward_model::RowContext& context,
                                records::ProcessedData& processedData) {
    const instrument::Instrument& instrument = context.instrument;
    const records::RawData& rawData = row.row;
    records::Vmet vmet;
    forward_model::startRow(row, context.location, instrument, vmet.inputs, processedData);
    // Reads the elevation startRow has just written, so it must follow that call. An implausible
    // row has elevation -1 there and gets factor 1. The factor is stored beside O3 and not
    // multiplied into it here.
    processedData.Ozone_correction = OzoneCorrectionFactor(instrument, processedData.Elevation);

    vmet.setup.Number_of_vmet_channels = static_cast<std::int64_t>(instrument.channelCount());
    vmet.inputs.Channel_current =
        forward_model::ChannelCurrents(instrument, rawData.Channel_Voltage, context.calibration);
    vmet.setup.Current_threshold = instrument.currentThreshold;
    vmet.setup.Product_type = instrument.kind;
    // Set-up and solve run only for a usable row. The elevation of -1 that startRow gives an
    // implausible row counts as below the horizon, so such a row ends here as well.
    if (!forward_model::IsUsableRow(vmet.inputs.Channel_current, vmet.setup.Current_threshold,
                                    processedData.Elevation)) {
        noSpectrum(processedData, vmet.setup.Number_of_vmet_channels);
        // An unusable row is an ordinary outcome, told apart from a fault by the empty error.
        return {false, std::nullopt};
    }

    if (auto fault = forward_model::setUpInstrument(vmet, rawData, context.calibration, context.location, instrument,
                                                    context.tables)) {
        return {false, fault};
    }

    if (auto fault = getSpectrum(context.tables, instrument.kind, vmet, context.calibration, processedData,
                                 context.currentVMET)) {
        return {false, fault};
    }
    forward_model::broadbandIrradiance(processedData);

    // vmet is local and the solve is over, so its arrays can be moved out. The loop below must
    // then read the optical depths from processedData, as the vmet array has been given away.
    processedData.Aod_spectrum = std::move(vmet.results.Aerosols_optical_depth);
    processedData.Aod.resize(kAodIndices.size());
    for (std::size_t k = 0; k < kAodIndices.size(); ++k) {
        const std::size_t i = kAodIndices[k];
        // Slot k = 2 reads index 220, which is 500 nm on the 1 nm grid from 280; a spectrum too
        // short for an index gives -1 in that slot.
        processedData.Aod[k] = i < processedData.Aod_spectrum.size() ? processedData.Aod_spectrum[i] : -1;
    }
    processedData.O3 = vmet.results.Ab_o3;
    processedData.O3_spectrum = std::move(vmet.results.Ozone_transmission);
    processedData.H2o = vmet.results.Ab_h2o;
    processedData.H2o_spectrum = std::move(vmet.results.Water_vapour_transmission);
    processedData.Channel_Current = std::move(vmet.inputs.Channel_current);
    processedData.Rayleigh_transmission = std::move(vmet.results.Rayleigh_transmission);
    return {true, std::nullopt};
}

}  // namespace retrieval
