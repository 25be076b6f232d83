// Command mode: one measurement handed over on the command line.
#pragma once

#include <string>

#include "command_mode/record_input.h"
#include "command_mode/start_up.h"
#include "records/error.h"
#include "records/records.h"
#include "station/user_settings.h"

namespace command_mode {

struct RowResult {
    bool spectrumAvailable = false;
    records::MaybeError error;
};

// The row drivers of the two kinds on the record after its plausibility test
// (which marks implausible values in a copy; rawdata stays as read). An
// instrument of the other kind than the one asked for ("d" with a global
// calibration, "g" with a direct one) is an error and nothing is processed.
RowResult GetDirectProcessData(const records::RawData& rawdata, const station::UserSettings& settings,
                               const records::Calibration& calibration, const instrument::Instrument& instrument,
                               const reference_data::ReferenceTables& tables, records::ProcessedData& processedData);
RowResult GetGlobalProcessData(const records::RawData& rawdata, const station::UserSettings& settings,
                               const records::Calibration& calibration, const instrument::Instrument& instrument,
                               const reference_data::ReferenceTables& tables, records::ProcessedData& processedData);

}  // namespace command_mode
