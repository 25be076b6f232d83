#include "Quillonfunction/start_up.h"

#include "generalQLNfunction/calibration_file.h"
#include "generalQLNfunction/logger.h"
#include "generalQLNfunction/process_exit.h"
#include "spectrumGenerator/reference_data.h"

namespace Quillonfunction {

std::variant<generalQLNfunction::UserSettings, variables::Error> getUserSettings() {
    return generalQLNfunction::readUserSettings(kCommandSettingsTexts);
}

variables::Calibration getDeviceCalibration(const std::string& cal_file_path) {
    auto read = generalQLNfunction::ReadCalibrationFile(cal_file_path);
    if (auto* error = std::get_if<variables::Error>(&read)) {
        generalQLNfunction::PrintError(error->text);
        generalQLNfunction::ExitWithPause();
    }
    auto& calibration = std::get<variables::Calibration>(read);
    if (auto error = generalQLNfunction::CheckCalibrationChannels(calibration, cal_file_path)) {
        generalQLNfunction::PrintError(error->text);
        generalQLNfunction::ExitWithPause();
    }
    return calibration;
}

StartUp Initialize(const std::string& cal_file) {
    StartUp result;
    auto settings = getUserSettings();
    if (auto* error = std::get_if<variables::Error>(&settings)) {
        result.error = *error;
        return result;
    }
    result.settings = std::get<generalQLNfunction::UserSettings>(settings);
    result.calibration = getDeviceCalibration(cal_file);
    result.error = spectrumGenerator::LoadData({result.settings.Latitude}, {result.settings.Longitude},
                                               variables::KindOfSerial(result.calibration.SerialNumber));
    return result;
}

}  // namespace Quillonfunction
