/*
 * Gathers what a batch run needs, each step using what came before: the settings give the
 * coordinates, the calibration's serial number gives the instrument kind, and both go into loading
 * the reference tables. The first failure is printed and returned in the error field with later
 * steps not run, so a caller must look at error before using the rest.
 */
#include "batch/start_up.h"

#include "console/logger.h"
#include "reference_data/reference_data.h"
#include "station/calibration_file.h"

namespace batch {

StartUp Initialize() {
    StartUp result;
    auto settings = station::getUserSettings();
    if (auto* error = std::get_if<records::Error>(&settings)) {
        console::Error.Println(error->text);
        result.error = *error;
        return result;
    }
    result.settings = std::get<station::UserSettings>(settings);

    auto calibration = station::getDeviceCalibration();
    if (auto* error = std::get_if<records::Error>(&calibration)) {
        console::Error.Println(error->text);
        result.error = *error;
        return result;
    }
    result.calibration = std::get<records::Calibration>(calibration);
    result.instrument = instrument::DescribeInstrument(result.calibration.SerialNumber);

    // One site, hence coordinate lists of a single element.
    auto tables = reference_data::LoadData({result.settings.Latitude}, {result.settings.Longitude},
                                           result.instrument.kind);
    if (auto* error = std::get_if<records::Error>(&tables)) {
        console::Error.Println(error->text);
        result.error = *error;
        return result;
    }
    result.tables = std::get<reference_data::ReferenceTables>(std::move(tables));
    return result;
}

}  // namespace batch
