// Command-mode start-up: the site settings, the calibration file named in the
// record and the reference data. Unlike batch mode, the stages return their
// failures and the entry function reports them.
#pragma once

#include <string>
#include <variant>

#include "instrument/instrument.h"
#include "records/error.h"
#include "records/records.h"
#include "reference_data/reference_data.h"
#include "station/user_settings.h"

namespace command_mode {

inline constexpr station::SettingsTexts kCommandSettingsTexts{"Please verify your locations settings:",
                                                                          "Invalid settings"};

// user_settings.ini beside the executable, with the command-mode dialogue texts.
std::variant<station::UserSettings, records::Error> getUserSettings();

// Reads the calibration file at cal_file_path (used as given) and checks its
// channel lists. Every failure is written through PrintError and ends the
// process after the pause.
records::Calibration getDeviceCalibration(const std::string& cal_file_path);

struct StartUp {
    station::UserSettings settings;
    records::Calibration calibration;
    instrument::Instrument instrument;  // described from the calibration
    reference_data::ReferenceTables tables;
    records::MaybeError error;
};

// Site settings, the calibration at cal_file, the instrument it describes and
// the reference data; returns the first failure unreported.
StartUp Initialize(const std::string& cal_file);

}  // namespace command_mode
