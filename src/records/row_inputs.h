// The measured and site values one row is solved from: the channel currents,
// the Earth-Sun distance and the extraterrestrial spectrum at it, the
// detector temperature and the station's pressure and temperature.
//
// Written by the row's start and set-up (and the pressure and temperature
// ratios by the fixed absorbers' step); the model steps only read it.
#pragma once

#include "numeric/array.h"

namespace records {

using numeric::Table;
using numeric::Vector;

struct RowInputs {
    Vector Channel_current;          // uA (direct) or nA (global): measured current of every channel
    double R = 0;                    // AU: Earth-Sun distance
    Table Am0;                       // row 0 nm, row 1 W/m2/nm: extraterrestrial spectrum at the day's distance
    double Temperature = 0;          // degC: detector temperature minus the reference
    double PressureRatio = 0;        // dimensionless: station pressure / 101.325 kPa
    double TemperatureRatio = 0;     // dimensionless: (ambient degC + 273.15) / 273.15
    double TemperatureKelvin = 0;    // K: ambient temperature
    double Altitude = 0;             // m: site altitude
    double AmbientPressure_kpa = 0;  // kPa: station pressure
};

}  // namespace records
