#include "generalQLNfunction/initialize.h"

#include <cerrno>
#include <fstream>

#include "generalQLNfunction/executable_folder.h"
#include "generalQLNfunction/logger.h"

namespace generalQLNfunction {

StartUp Initialize() {
    StartUp result;
    const auto path = ExecutableFolder() / "user_settings.ini";
    std::ifstream file(path);
    if (!file) {
        result.error = variables::OsError("open", path, errno);
    } else {
        result.error = variables::Error{"start-up is not built yet: settings, calibration and reference data cannot be read"};
    }
    Error.Println(result.error->text);
    return result;
}

}  // namespace generalQLNfunction
