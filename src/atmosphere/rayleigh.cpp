#include "atmosphere/rayleigh.h"

#include <cmath>

#include "atmosphere/airmass.h"

namespace atmosphere {

// Rayleigh optical depth at sea level as the inverse of a polynomial in the
// wavelength (um), Gueymard's SMARTS2 fit (1995), scaled by the pressure ratio.
void RayleighScattering(records::Vmet& vmet, double elv) {
    const double m = calculateAirmass(Constituent::Rayleigh, elv, vmet.Product_type);
    const double c_minus2 = (1.0 / 10000) * 8.7743;
    const double p = vmet.PressureRatio;
    const std::size_t n = vmet.Wavelength_array.size();
    vmet.Rayleigh_optical_depth.resize(n);
    vmet.Rayleigh_transmission.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double um = vmet.Wavelength_array[i] / 1000;
        // Left to right in the order of the published polynomial.
        const double denominator =
            117.3405 * std::pow(um, 4.0) - 1.5107 * std::pow(um, 2.0) + 0.017535 - c_minus2 * std::pow(um, -2.0);
        const double tau = p / denominator;
        vmet.Rayleigh_optical_depth[i] = tau;
        vmet.Rayleigh_transmission[i] = std::exp(-tau * m);
    }
}

}  // namespace atmosphere
