#include "forward_model/clear_sky_spectrum.h"

namespace forward_model {

numeric::Vector ClearSkySpectrum(const records::Vmet& vmet) {
    const std::size_t n = vmet.Rayleigh_transmission.size();
    numeric::Vector spectrum(n);
    for (std::size_t i = 0; i < n; ++i) spectrum[i] = ClearSkyAt(vmet, i);
    return spectrum;
}

}  // namespace forward_model
