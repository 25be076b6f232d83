// The batch loop over every raw data file of the detected instrument.
#pragma once

#include "generalQLNfunction/user_settings.h"
#include "variables/error.h"
#include "variables/records.h"

namespace generalQLNfunction {

// Processes every raw data file beside the executable; reports its own failures.
variables::MaybeError ProcessData(const UserSettings& settings, const variables::Calibration& calibration);

}  // namespace generalQLNfunction
