/*
 * Multiplies spectrum, area, transmittances and responsivity point by point over one channel's
 * window, after checking the array lengths so that the loop needs no bounds tests.
 */
#include "atmosphere/channel_band.h"

namespace atmosphere {

namespace {

// A negative first is refused before the cast: as an unsigned value, -1 with n = 3 would wrap
// round to an end of 2 and pass.
bool covers(const numeric::Vector& v, std::int64_t first, std::size_t n) {
    return first >= 0 && static_cast<std::size_t>(first) + n <= v.size();
}

}  // namespace

bool ChannelBandWeights(const records::InstrumentSetup& setup, const records::RowInputs& inputs, std::size_t channel,
                        double area, std::int64_t first, std::size_t n,
                        std::initializer_list<const numeric::Vector*> transmittances, double* weight) {
    if (channel >= setup.Channel_responsivity.size() || setup.Channel_responsivity[channel].size() < n ||
        inputs.Am0.size() < 2 || !covers(inputs.Am0[1], first, n))
        return false;
    for (const numeric::Vector* t : transmittances) {
        if (!covers(*t, first, n)) return false;
    }
    const auto& am0 = inputs.Am0[1];
    const auto& resp = setup.Channel_responsivity[channel];
    for (std::size_t t = 0; t < n; ++t) {
        // Grid arrays are read at g; responsivity and output start at 0 for the window.
        const std::size_t g = static_cast<std::size_t>(first) + t;
        double w = am0[g] * area;
        for (const numeric::Vector* transmittance : transmittances) w = w * (*transmittance)[g];
        weight[t] = w * resp[t];
    }
    return true;
}

}  // namespace atmosphere
