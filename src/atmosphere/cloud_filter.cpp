/*
 * Screens a row's retrievals by comparing the measured direct irradiance with that of a modelled
 * clear sky. The model multiplies the extraterrestrial spectrum by the row's transmittances and a
 * fixed reference aerosol, and both spectra are integrated over the whole grid. The ratio and the
 * solar elevation then decide which results stay and which become -1. The transmittances must be
 * filled in beforehand, and a rejected water transmittance would spoil the model of a second call.
 */
#include "atmosphere/cloud_filter.h"

#include <algorithm>
#include <cmath>

#include "atmosphere/airmass.h"
#include "atmosphere/constants.h"
#include "atmosphere/irradiance.h"

namespace atmosphere {

namespace {

constexpr double aod_500 = 0.05;                 // reference aerosol optical depth at 500 nm
constexpr double alpha_short = 0.981;            // reference Angstrom exponent below 500 nm
constexpr double alpha_long = 1.22;              // and from 500 nm on
constexpr std::size_t index_500nm = gridIndexOf(500);
constexpr double clearness_factor_limit = 0.4;
constexpr double elevation_limit_gases = 12;     // degrees, ozone and water vapour
constexpr double elevation_limit_aerosols = 10;  // degrees
constexpr double ozone_min = 0.1;                // atm-cm, exclusive
constexpr double ozone_max = 0.65;               // atm-cm, exclusive

// A negative n is clamped to 0, since the cast would turn it into a huge size.
numeric::Vector notAvailable(std::int64_t n) { return numeric::Vector(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)), -1.0); }

}  // namespace

void CloudFilter(const records::InstrumentSetup& setup, const records::RowInputs& inputs,
                 const records::ProcessedData& processedData, records::RowResults& results) {
    const double e = processedData.Elevation;
    const double m_aer = calculateAirmass(Constituent::Aerosols, e, setup.Product_type);
    // Turbidities of the two branches, continuous at 500 nm.
    const double beta = aod_500 * std::pow(0.5, alpha_long);
    // The exponent 0.239 is 1.22 - 0.981, so both branches give 0.05 at 0.5 um: beta is about
    // 0.0215 and betac about 0.0253. Changing either exponent means changing this one too.
    const double betac = std::pow(2, 0.239) * beta;

    const std::size_t n = results.Rayleigh_transmission.size();
    numeric::Vector reference(n);
    const auto& e0 = inputs.Am0[1];
    for (std::size_t i = 0; i < n; ++i) {
        const double um = results.Wavelength_array[i] / 1000;
        const double tau = i >= index_500nm ? beta / std::pow(um, alpha_long) : betac / std::pow(um, alpha_short);
        const double t_aer = std::exp(-m_aer * tau);
        double x = e0[i] * results.Rayleigh_transmission[i];
        x = x * results.Mixed_gases_transmission[i];
        x = x * results.Trace_gases_transmission[i];
        x = x * t_aer;
        x = x * results.Ozone_transmission_guess[i];
        x = x * results.Water_vapour_transmission[i];
        reference[i] = x;
    }
    const std::vector<WavelengthPair> band{{static_cast<std::int64_t>(records::kGridFirstWavelength),
                                            static_cast<std::int64_t>(records::kGridLastWavelength)}};
    const double dni = calculateIrradiance(processedData.Irr_spectrum, band)[0];
    const double clear_sky = calculateIrradiance(reference, band)[0];
    const double clearness_factor = dni / clear_sky;
    // A ratio of 300 / 800 = 0.375 fails and 360 / 800 = 0.45 passes; not-a-number compares false
    // and so counts as not clear.
    const bool clear = clearness_factor > clearness_factor_limit;

    // Each test reads the retrievals as they were before the screen.
    const bool keep_water = e > elevation_limit_gases && clear;
    const bool keep_ozone = e > elevation_limit_gases && clear && ozone_min < results.Ab_o3 && results.Ab_o3 < ozone_max;
    // At an elevation of 11 degrees under a clear sky, aerosols stay while water vapour and ozone
    // are dropped.
    const bool keep_aerosols = e > elevation_limit_aerosols && clear;
    if (!keep_water) {
        results.Ab_h2o = -1;
        results.Water_vapour_transmission = notAvailable(setup.N);
    }
    if (!keep_ozone) {
        results.Ab_o3 = -1;
        results.Ozone_transmission = notAvailable(setup.N);
    }
    // Only the optical depth is marked; the fitted coefficients and the aerosol transmittance keep
    // their values.
    if (!keep_aerosols) results.Aerosols_optical_depth = notAvailable(setup.N);
}

}  // namespace atmosphere
