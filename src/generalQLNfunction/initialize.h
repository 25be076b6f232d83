// Batch-mode start-up: site settings, calibration, reference data.
#pragma once

#include "generalQLNfunction/user_settings.h"
#include "variables/error.h"
#include "variables/records.h"

namespace generalQLNfunction {

struct StartUp {
    UserSettings settings;
    variables::Calibration calibration;
    variables::MaybeError error;
};

// Reads the site settings, finds and checks the calibration file beside the
// executable and loads the reference data; reports every failure itself.
StartUp Initialize();

}  // namespace generalQLNfunction
