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

RowResult GetDirectProcessData(const variables::RawData& rawdata, const generalQLNfunction::UserSettings& settings,
                               const variables::Calibration& calibration, variables::ProcessedData& processedData);
RowResult GetGlobalProcessData(const variables::RawData& rawdata, const generalQLNfunction::UserSettings& settings,
                               const variables::Calibration& calibration, variables::ProcessedData& processedData);

}  // namespace Quillonfunction
