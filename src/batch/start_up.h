// Batch-mode start-up: site settings, calibration, reference data.
#pragma once

#include "station/user_settings.h"
#include "records/error.h"
#include "records/records.h"

namespace batch {

struct StartUp {
    station::UserSettings settings;
    records::Calibration calibration;
    records::MaybeError error;
};

// Reads the site settings, finds and checks the calibration file beside the
// executable and loads the reference data; reports every failure itself.
StartUp Initialize();

}  // namespace batch
