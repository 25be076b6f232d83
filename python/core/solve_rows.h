// Many raw rows through quillon's row drivers on worker threads
// (batch::SolveRawRows): each row is checked as the batch reader checks it
// and solved on a record of its own, so every row's results equal those of a
// batch run of quillon on the same rows.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "raw_rows.h"
#include "station_inputs.h"

namespace varometpy {

// The results by column; NaN where quillon writes -1 for "no value" (a row
// without spectrum, retrievals the clearness screen rejected). Spectral
// columns are rows x 3721 (280-4000 nm in 1 nm steps), row-major, and empty
// when spectra were not asked for.
struct SolvedRows {
    std::vector<unsigned char> available;  // 1: the row produced a spectrum
    std::vector<double> elevation;         // solar elevation, refraction-corrected, degrees
    std::vector<double> azimuth;           // degrees clockwise from north
    std::vector<double> irradiance;        // DNI (direct) or GHI (global), 280-4000 nm, W m-2
    std::vector<double> irradiance1200;    // the same, 280-1200 nm, W m-2
    std::vector<double> ozone;             // total ozone, DU (with the instrument's own correction, as summarised)
    std::vector<double> water;             // precipitable water, mm
    std::vector<double> aod;               // rows x 6: AOD at 368, 412, 500, 675, 862, 1024 nm
    std::vector<double> currents;          // rows x channels: uA (direct), nA (global)
    std::size_t channels = 0;
    std::vector<double> spectrum;          // W m-2 nm-1: direct normal or global horizontal
    std::vector<double> aodSpectrum;       // direct: spectral AOD
    std::vector<double> ozoneTransmittance;  // direct
    std::vector<double> waterTransmittance;  // direct
};

// Solves every row with threads workers (0: on the calling thread). Throws
// std::runtime_error with the row's index and quillon's message when a row
// driver fails, as a batch run stops on it.
SolvedRows SolveRawRows(const RawColumns& rows, const InstrumentCalibration& calibration, const Site& site,
                        const Tables& tables, std::size_t threads, bool spectra);

}  // namespace varometpy
