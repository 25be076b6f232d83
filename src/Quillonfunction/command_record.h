// Command mode: one measurement handed over on the command line.
#pragma once

#include <string>

#include "Quillonfunction/record_input.h"
#include "Quillonfunction/start_up.h"
#include "generalQLNfunction/user_settings.h"
#include "variables/error.h"
#include "variables/records.h"

namespace Quillonfunction {

struct RowResult {
    bool spectrumAvailable = false;
    variables::MaybeError error;
};

// The row drivers of the two kinds. A calibration of the other kind than the
// one asked for ("d" with a global calibration, "g" with a direct one) is an
// error and nothing is processed.
RowResult GetDirectProcessData(const variables::RawData& rawdata, const generalQLNfunction::UserSettings& settings,
                               const variables::Calibration& calibration, variables::ProcessedData& processedData);
RowResult GetGlobalProcessData(const variables::RawData& rawdata, const generalQLNfunction::UserSettings& settings,
                               const variables::Calibration& calibration, variables::ProcessedData& processedData);

}  // namespace Quillonfunction
