#include "command_mode/start_up.h"

#include "console/logger.h"
#include "console/process_exit.h"
#include "reference_data/reference_data.h"
#include "station/calibration_file.h"

namespace command_mode {

std::variant<station::UserSettings, records::Error> getUserSettings() {
    return station::readUserSettings(kCommandSettingsTexts);
}

records::Calibration getDeviceCalibration(const std::string& cal_file_path) {
    auto read = station::ReadCalibrationFile(cal_file_path);
    if (auto* error = std::get_if<records::Error>(&read)) {
        console::PrintError(error->text);
        console::ExitWithPause();
    }
    auto& calibration = std::get<records::Calibration>(read);
    if (auto error = station::CheckCalibrationChannels(
            calibration, instrument::DescribeInstrument(calibration.SerialNumber), cal_file_path)) {
        console::PrintError(error->text);
        console::ExitWithPause();
    }
    return calibration;
}

StartUp Initialize(const std::string& cal_file) {
    StartUp result;
    auto settings = getUserSettings();
    if (auto* error = std::get_if<records::Error>(&settings)) {
        result.error = *error;
        return result;
    }
    result.settings = std::get<station::UserSettings>(settings);
    result.calibration = getDeviceCalibration(cal_file);
    result.instrument = instrument::DescribeInstrument(result.calibration.SerialNumber);
    auto tables = reference_data::LoadData({result.settings.Latitude}, {result.settings.Longitude},
                                           result.instrument.kind);
    if (auto* error = std::get_if<records::Error>(&tables)) {
        result.error = *error;
        return result;
    }
    result.tables = std::get<reference_data::ReferenceTables>(std::move(tables));
    return result;
}

}  // namespace command_mode
