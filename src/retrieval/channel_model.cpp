/*
 * Multiplies the extraterrestrial spectrum, the transmittances held in vmet and one channel's
 * responsivity row point by point, sums over the channel's band and scales by the photodiode area,
 * so the result follows whatever transmittances the caller has stored.
 */
#include "retrieval/channel_model.h"

#include <cstdint>

#include "records/constants.h"

namespace retrieval {

double ModelledChannelCurrent(const records::Vmet& vmet, std::size_t k) {
    const double channel = vmet.setup.Channels[k];
    const double area = (channel == 1250 || channel == 1550) ? vmet.setup.Ir_Photodiode_area : vmet.setup.Photodiode_area;
    const numeric::Vector& response = vmet.setup.Channel_responsivity[k];
    const numeric::Vector& am0 = vmet.inputs.Am0[1];
    // Signed, because a band near the start of the grid can begin below index 0. Channel 610 with
    // N_half_band 5 starts at 610 - 5 - 280 = 325.
    const std::int64_t first = static_cast<std::int64_t>(channel) - vmet.setup.N_half_band - static_cast<std::int64_t>(records::kGridFirstWavelength);
    const std::int64_t grid = static_cast<std::int64_t>(vmet.results.Rayleigh_transmission.size());

    double sum = 0;
    for (std::int64_t t = 0; t < vmet.setup.N_band && t < static_cast<std::int64_t>(response.size()); ++t) {
        const std::int64_t g = first + t;
        // Must come before the cast to size_t, which would turn a negative g into a huge index.
        if (g < 0 || g >= grid) continue;
        const auto i = static_cast<std::size_t>(g);
        const double weight = am0[i] * vmet.results.Rayleigh_transmission[i] * vmet.results.Mixed_gases_transmission[i] *
                              vmet.results.Trace_gases_transmission[i] * vmet.results.Aerosols_transmission[i] *
                              vmet.results.Ozone_transmission[i] * vmet.results.Water_vapour_transmission[i] *
                              response[static_cast<std::size_t>(t)];
        sum = weight + sum;
    }
    return area * sum;
}

}  // namespace retrieval
