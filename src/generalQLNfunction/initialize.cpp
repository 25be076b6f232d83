#include "generalQLNfunction/initialize.h"

#include "generalQLNfunction/calibration_file.h"
#include "generalQLNfunction/logger.h"
#include "spectrumGenerator/reference_data.h"

namespace generalQLNfunction {

StartUp Initialize() {
    StartUp result;
    auto settings = getUserSettings();
    if (auto* error = std::get_if<variables::Error>(&settings)) {
        Error.Println(error->text);
        result.error = *error;
        return result;
    }
    result.settings = std::get<UserSettings>(settings);

    auto calibration = getDeviceCalibration();
    if (auto* error = std::get_if<variables::Error>(&calibration)) {
        Error.Println(error->text);
        result.error = *error;
        return result;
    }
    result.calibration = std::get<variables::Calibration>(calibration);

    if (auto error = spectrumGenerator::LoadData({result.settings.Latitude}, {result.settings.Longitude},
                                                 variables::KindOfSerial(result.calibration.SerialNumber))) {
        Error.Println(error->text);
        result.error = error;
    }
    return result;
}

}  // namespace generalQLNfunction
