// Rows solved apart and applied to the batch's result record in row order.
#include <utility>

#include "retrieval/row_processing.h"

namespace retrieval {

namespace {

// The housekeeping values and solar position that startRow writes for every row.
void applyRowStart(records::ProcessedData& row, bool positioned, records::ProcessedData& run) {
    run.Timestamp = row.Timestamp;
    run.Timezone = row.Timezone;
    run.External_Temperature = row.External_Temperature;
    run.Internal_Temperature = row.Internal_Temperature;
    run.External_Humidity = row.External_Humidity;
    run.Internal_Humidity = row.Internal_Humidity;
    run.Pressure = row.Pressure;
    run.Elevation = row.Elevation;
    run.Azimuth = row.Azimuth;
    if (positioned) run.Airmass = row.Airmass;
}

}  // namespace

RowResult SolveRow(records::RawData rawData, const records::Calibration& calibration,
                   const records::GeoLocation& loc, std::int64_t currentVMET) {
    RowResult result;
    result.outcome = records::IsDirectInstrument(calibration.SerialNumber)
                         ? ProcessDirectRawData(rawData, calibration, loc, result.fields, currentVMET)
                         : ProcessGlobalRawData(rawData, calibration, loc, result.fields, currentVMET);
    return result;
}

// The lists follow ProcessDirectRawData and ProcessGlobalRawData field by
// field; a test runs both ways over rows of every path and compares.
void ApplyRowResult(RowResult&& result, bool direct, records::ProcessedData& run) {
    records::ProcessedData& row = result.fields;
    applyRowStart(row, result.outcome.positioned, run);
    run.Irr_1200 = row.Irr_1200;
    run.Irr_4000 = row.Irr_4000;
    run.Channel_Current = std::move(row.Channel_Current);
    if (direct) {
        // A row without spectrum gets -1 in these too.
        run.O3 = row.O3;
        run.H2o = row.H2o;
        run.Aod = std::move(row.Aod);
        if (!result.outcome.available) return;
        run.Irr_spectrum = std::move(row.Irr_spectrum);
        run.Aod_spectrum = std::move(row.Aod_spectrum);
        run.O3_spectrum = std::move(row.O3_spectrum);
        run.H2o_spectrum = std::move(row.H2o_spectrum);
        run.Rayleigh_transmission = std::move(row.Rayleigh_transmission);
        return;
    }
    if (!result.outcome.available) return;
    run.Irr_spectrum = std::move(row.Irr_spectrum);
    run.Ratio_1550nm = row.Ratio_1550nm;
}

}  // namespace retrieval
