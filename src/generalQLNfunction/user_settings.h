// The site as the user configured it in user_settings.ini.
#pragma once

#include <cstdint>

namespace generalQLNfunction {

struct UserSettings {
    double Latitude = 0;   // degrees, positive north
    double Longitude = 0;  // degrees, positive east
    double Altitude = 0;   // metres above sea level
    std::int64_t AutoMode = 0;  // 0: the user confirms the site at every start
};

}  // namespace generalQLNfunction
