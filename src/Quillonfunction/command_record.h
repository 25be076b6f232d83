// Command mode: one measurement handed over on the command line.
#pragma once

#include <span>
#include <string>

#include "generalQLNfunction/user_settings.h"
#include "variables/error.h"
#include "variables/records.h"

namespace Quillonfunction {

struct RecordPaths {
    std::string output_file;       // "-1": the result line goes to standard output
    std::string calibration_file;  // taken as given (relative to the working directory)
    variables::MaybeError error;
};

// Fills rawdata from the record text args[1]; args[0] is the run-mode argument
// ("d" selects the direct layout, anything else the global one).
RecordPaths GetRawData(std::span<const std::string> args, variables::RawData& rawdata);

struct StartUp {
    generalQLNfunction::UserSettings settings;
    variables::Calibration calibration;
    variables::MaybeError error;
};

// Site settings, the calibration at cal_file and the reference data; returns
// the first failure unreported.
StartUp Initialize(const std::string& cal_file);

struct RowResult {
    bool spectrumAvailable = false;
    variables::MaybeError error;
};

RowResult GetDirectProcessData(const variables::RawData& rawdata, const generalQLNfunction::UserSettings& settings,
                               const variables::Calibration& calibration, variables::ProcessedData& processedData);
RowResult GetGlobalProcessData(const variables::RawData& rawdata, const generalQLNfunction::UserSettings& settings,
                               const variables::Calibration& calibration, variables::ProcessedData& processedData);

}  // namespace Quillonfunction
