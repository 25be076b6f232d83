#include "forward_model/sun_position.h"

#include <cmath>

#include "numeric/math.h"
#include "solar_position/spa.h"

namespace forward_model {

bool getSolarPosition(const records::GeoLocation& loc, records::RowInputs& inputs, records::ProcessedData& data) {
    solar_position::Spa_data spa;
    spa.Year = data.Timestamp.Year();
    spa.Month = data.Timestamp.Month();
    spa.Day = data.Timestamp.Day();
    spa.Hour = data.Timestamp.Hour();
    spa.Minute = data.Timestamp.Minute();
    spa.Second = static_cast<double>(data.Timestamp.Second());  // a fraction of a second is dropped
    spa.Timezone = data.Timezone;
    spa.Delta_ut1 = 0;
    spa.Delta_t = 0;
    spa.Longitude = loc.Longitude;
    spa.Latitude = loc.Latitude;
    spa.Elevation = loc.Altitude;
    spa.Pressure = 10 * data.Pressure;  // kPa to hPa
    spa.Temperature = data.External_Temperature;
    spa.Slope = 0;
    spa.Azm_rotation = 0;
    spa.Atmos_refract = 0.5667;
    spa.Function = solar_position::SPA_ALL;

    if (solar_position::Spa_calculate(spa) != 0) {
        data.Elevation = -1;
        data.Azimuth = -1;
        return false;
    }

    // On a horizontal surface the incidence angle is the refraction-corrected
    // zenith angle.
    data.Elevation = 90 - spa.Incidence;
    data.Azimuth = spa.Azimuth;
    inputs.R = spa.R;
    data.Airmass = 1 / std::cos(numeric::Deg2Rad(90 - data.Elevation));
    return true;
}

}  // namespace forward_model
