/*
 * Turns a spectrum on the 1 nm grid into channel photocurrents by weighting it with each channel's
 * responsivity row. One template does the arithmetic for two sources of light: a finished
 * spectrum, or clear-sky values computed point by point from the solver record. The setup must
 * already hold its responsivity rows.
 */
#include "forward_model/channel_current.h"

#include <cstdint>

#include "forward_model/clear_sky_spectrum.h"
#include "records/constants.h"

namespace forward_model {

namespace {

// The band sum of channel k over a spectrum of grid values on 0 ... grid - 1,
// the value at grid index i given by valueAt(i).
template <typename ValueAt>
double bandSum(const records::InstrumentSetup& setup, std::size_t k, std::int64_t grid, const ValueAt& valueAt) {
    const double channel = setup.Channels[k];
    const double area = (channel == 1250 || channel == 1550) ? setup.Ir_Photodiode_area : setup.Photodiode_area;
    const numeric::Vector& response = setup.Channel_responsivity[k];
    // Grid index of the window's first wavelength: a 500 nm channel with a half band of 10 starts
    // at 500 - 10 - 280 = 210, which is 490 nm. It is signed because a window can begin below the
    // grid.
    const std::int64_t first = static_cast<std::int64_t>(channel) - setup.N_half_band -
                               static_cast<std::int64_t>(records::kGridFirstWavelength);

    double sum = 0;
    for (std::int64_t t = 0; t < setup.N_band && t < static_cast<std::int64_t>(response.size()); ++t) {
        const std::int64_t g = first + t;
        // Skips rather than stops, since a window that starts below the grid can enter it at a
        // later t.
        if (g < 0 || g >= grid) continue;
        const double weight = valueAt(static_cast<std::size_t>(g)) * response[static_cast<std::size_t>(t)];
        sum = weight + sum;
    }
    return area * sum;
}

}  // namespace

double BandCurrent(const records::InstrumentSetup& setup, std::size_t k, const numeric::Vector& spectrum) {
    return bandSum(setup, k, static_cast<std::int64_t>(spectrum.size()), [&](std::size_t i) { return spectrum[i]; });
}

std::vector<double> BandCurrents(const records::InstrumentSetup& setup, const numeric::Vector& spectrum) {
    std::vector<double> currents(setup.Channels.size());
    for (std::size_t k = 0; k < currents.size(); ++k) currents[k] = BandCurrent(setup, k, spectrum);
    return currents;
}

double ModelledChannelCurrent(const records::Vmet& vmet, std::size_t k) {
    // Evaluates ClearSkyAt only at the grid points inside the channel's window.
    return bandSum(vmet.setup, k, static_cast<std::int64_t>(vmet.results.Rayleigh_transmission.size()),
                   [&](std::size_t i) { return ClearSkyAt(vmet.inputs, vmet.results, i); });
}

}  // namespace forward_model
