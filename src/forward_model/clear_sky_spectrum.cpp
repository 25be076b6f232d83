/*
 * Builds the whole direct normal spectrum by evaluating ClearSkyAt at each grid index, with the
 * Rayleigh transmittance setting the length.
 */
#include "forward_model/clear_sky_spectrum.h"

namespace forward_model {

numeric::Vector ClearSkySpectrum(const records::RowInputs& inputs, const records::RowResults& results) {
    const std::size_t n = results.Rayleigh_transmission.size();
    numeric::Vector spectrum(n);
    for (std::size_t i = 0; i < n; ++i) spectrum[i] = ClearSkyAt(inputs, results, i);
    return spectrum;
}

}  // namespace forward_model
