#include "atmosphere/reference_aerosol.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "atmosphere/airmass.h"
#include "atmosphere/constants.h"

namespace atmosphere {
namespace {

// Polynomial aerosol model (lambda in um) of the diffuse-sky model.
struct AerosolModel {
    // Single-scattering albedo below 2000 nm: w0 + w1 l + w2 l^2 + w3 l^3.
    double w0, w1, w2, w3;
    // From 2000 nm: 1 - c4 e / (e + 1)^2 with e = exp((l - c6) c5).
    double c4, c5, c6;
    // Asymmetry factor: g0 + g1 l + g2 l^2 + g3 l^3 + g4 l^4.
    double g0, g1, g2, g3, g4;
};

constexpr AerosolModel diffuse_model{
    0.84372, 0.30206,  -0.47838, 0.15647,               // w0, w1, w2, w3
    1.2853,  1.486,    2.8357,                          // c4, c5, c6
    0.75141, -0.35648, 0.29982,  -0.081346, 0.0073038,  // g0, g1, g2, g3, g4
};

constexpr std::size_t index_500nm = gridIndexOf(500);    // first grid index of the long-wave Angstrom branch
constexpr std::size_t index_2000nm = gridIndexOf(2000);  // first grid index of the infrared albedo law
constexpr double alpha_short = 0.981;      // Angstrom exponent below 500 nm
constexpr double alpha_long = 1.22;        // Angstrom exponent from 500 nm on
constexpr double max_asymmetry = 0.99;

}  // namespace

void simulateAerosolExtinction(double ado_500, const records::InstrumentSetup& setup, double elevationDeg,
                               records::RowResults& results) {
    const auto n = static_cast<std::size_t>(setup.N);
    const AerosolModel& a = diffuse_model;

    const double m_aer = calculateAirmass(Constituent::Aerosols, elevationDeg, setup.Product_type);
    // Turbidities of the two branches, which meet at 500 nm (0.5 um).
    const double beta = ado_500 * std::pow(0.5, alpha_long);
    const double betac = std::pow(2.0, alpha_long - alpha_short) * beta;

    records::Vector g(n), tau(n), tau_s(n), tau_a(n), t_scattered(n), t_absorbed(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double l = results.Wavelength_array[i] / 1000;
        const double l2 = l * l;
        const double l3 = l2 * l;
        const double l4 = l3 * l;

        double omega;
        if (i < index_2000nm) {
            omega = ((a.w0 + a.w1 * l) + a.w2 * l2) + a.w3 * l3;
        } else {
            const double e = std::exp((l - a.c6) * a.c5);
            omega = 1 - a.c4 * e / ((e + 1) * (e + 1));
        }

        double asym = (((a.g0 + a.g1 * l) + a.g2 * l2) + a.g3 * l3) + a.g4 * l4;
        if (asym > max_asymmetry) {
            asym = max_asymmetry;
        }
        g[i] = asym;

        const double t = i < index_500nm ? betac / std::pow(l, alpha_short) : beta / std::pow(l, alpha_long);
        const double ts = t * omega;
        const double ta = t - ts;
        tau[i] = t;
        tau_s[i] = ts;
        tau_a[i] = ta;
        t_scattered[i] = std::exp(ts * (-m_aer));
        t_absorbed[i] = std::exp(ta * (-Diffuse_airmass));
    }

    results.Asymetric_factor = std::move(g);
    results.Aerosols_optical_depth_simulated = std::move(tau);
    results.Aerosols_optical_depth_scattered = std::move(tau_s);
    results.Aerosol_optical_depth_absorbed = std::move(tau_a);
    results.Aerosols_transmission_scattered = std::move(t_scattered);
    results.Aerosols_transmission_absorbed_diffuse = std::move(t_absorbed);
}

}  // namespace atmosphere
