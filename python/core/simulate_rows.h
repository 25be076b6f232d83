// The instrument simulator (tools/varomet-sim) on arrays: for each row of a
// true atmosphere, the light the instrument sees under it, the currents and
// the voltages it would log, with the simulator's own physics.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "raw_rows.h"
#include "station_inputs.h"

namespace varometpy {

// The atmosphere by column, one value per row.
struct TruthColumns {
    std::vector<std::int64_t> time;     // site wall-clock time, ns since 1970-01-01 (no zone)
    std::vector<double> timezone;       // hours: local = UTC + timezone
    std::vector<double> pressure;       // kPa
    std::vector<double> temperature;    // ambient, degC
    std::vector<double> aod500;         // aerosol optical depth at 500 nm
    std::vector<double> angstrom;       // Angstrom exponent: AOD = beta (lambda / 1 um)^-alpha
    std::vector<double> ozone;          // DU
    std::vector<double> water;          // precipitable water, mm
    std::vector<double> cloud;          // grey cloud transmittance (1: clear)
};

struct SimulatedRows {
    RawColumns raw;                        // the logged rows (noise included)
    std::vector<double> elevation;         // solar elevation, degrees
    std::vector<unsigned char> sunlit;     // the sun is above the horizon
    std::vector<double> currents;          // rows x channels, the true currents (no noise); uA / nA
    std::size_t channels = 0;
    std::vector<double> dni;               // true direct normal irradiance 280-4000 nm, W m-2 (NaN at night)
    std::vector<double> ghi;               // true global horizontal irradiance, W m-2 (global instrument; else NaN)
    std::vector<double> dniSpectrum;       // rows x 3721, W m-2 nm-1 (empty unless asked for)
    std::vector<double> ghiSpectrum;       // rows x 3721, W m-2 nm-1 (global instrument, when asked for)
};

// noise: the relative standard deviation of the logged currents (normal,
// from a generator seeded with seed, as varomet-sim --noise --seed); night
// rows stay noiseless. Throws std::runtime_error on a calibration or table the
// model cannot use.
SimulatedRows SimulateRows(const TruthColumns& truth, const InstrumentCalibration& calibration, const Site& site,
                           const Tables& tables, double noise, std::uint64_t seed, bool spectra);

}  // namespace varometpy
