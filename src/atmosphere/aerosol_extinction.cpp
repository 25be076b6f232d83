#include "atmosphere/aerosol_extinction.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "atmosphere/airmass.h"
#include "atmosphere/angstrom_fit.h"
#include "atmosphere/constants.h"

namespace atmosphere {

namespace {

// Grid indices of the near-infrared blend of the direct instrument.
constexpr std::size_t ir_blend_start = gridIndexOf(980);
constexpr std::size_t ir_flat_start = gridIndexOf(1150);
constexpr double ir_flat_alpha = 0.01;       // nearly wavelength-independent beyond 1150 nm

void fitPair(std::int64_t band_index, std::int64_t ch1, std::int64_t ch2, double m,
             const records::InstrumentSetup& setup,
             const records::RowInputs& inputs, records::RowResults& results) {
    approximateAlphaAndBeta(ch1, ch2, m, setup, inputs, results);
    optimizeAlphaAndBeta(band_index, ch1, ch2, m, err_margin_op, setup, inputs, results);
}

std::int64_t aerosolChannelPosition(const records::InstrumentSetup& setup, std::size_t k) {
    return k < setup.Aerosols_channel_index.size() ? static_cast<std::int64_t>(setup.Aerosols_channel_index[k]) : -1;
}

// Fills depth[from, to) with band k's law beta_k * lambda^(-alpha_k).
void fillBand(const records::RowResults& results, const numeric::Vector& um, std::size_t k, std::size_t from,
              std::size_t to,
              numeric::Vector& depth) {
    if (k >= results.Alpha_array_um.size() || k >= results.Beta_array_um.size()) return;
    to = std::min({to, depth.size(), um.size()});
    const double alpha = results.Alpha_array_um[k];
    const double beta = results.Beta_array_um[k];
    for (std::size_t i = from; i < to; ++i) depth[i] = std::pow(um[i], -alpha) * beta;
}

}  // namespace

void ExtractAerosolExtinction(AerosolPass calculation_type, const records::InstrumentSetup& setup,
                              const records::RowInputs& inputs, double elevationDeg, records::RowResults& results) {
    const double m = calculateAirmass(Constituent::Aerosols, elevationDeg, setup.Product_type);
    const std::size_t n = std::min(setup.Default_wavelength_array.size(), results.Wavelength_array.size());
    std::copy_n(setup.Default_wavelength_array.begin(), n, results.Wavelength_array.begin());

    if (calculation_type == AerosolPass::Water) {
        results.Number_of_aerosols_channels = 3;
        for (std::size_t k = 0; k < 2; ++k) {
            fitPair(static_cast<std::int64_t>(k), aerosolChannelPosition(setup, k),
                    aerosolChannelPosition(setup, k + 1),
                    m, setup, inputs, results);
        }
    } else if (calculation_type == AerosolPass::IR) {
        results.Number_of_aerosols_channels = 4;
        fitPair(2, aerosolChannelPosition(setup, 2), aerosolChannelPosition(setup, 3), m, setup, inputs, results);
    } else {  // AerosolPass::Global
        results.Number_of_aerosols_channels = setup.Number_of_vmet_channels - 2;
        // Adjacent pairs of aerosol channels, as in the visible pass: band k
        // lies between aerosol channels k and k + 1. Pairing raw channel
        // positions instead would fit the ozone channel, and on the
        // nine-channel instrument 880 nm against the 940 nm water-vapour
        // channel before any water vapour is modelled.
        for (std::int64_t k = 0; k <= results.Number_of_aerosols_channels - 2; ++k) {
            const auto band = static_cast<std::size_t>(k);
            fitPair(k, aerosolChannelPosition(setup, band), aerosolChannelPosition(setup, band + 1), m, setup, inputs,
                    results);
        }
    }
}

bool checkAerosolInfraredExtinction(const records::RowResults& results) {
    return results.Alpha_array_um.size() > 2 && results.Alpha_array_um[2] < 0;
}

void smoothIRAerosolExtinction(records::RowResults& results) {
    auto& depth = results.Aerosols_optical_depth;
    if (depth.size() <= ir_blend_start + 171) return;
    const double x1 = 980;
    const double x2 = 1151;
    const double y1 = depth[ir_blend_start];
    const double y2 = depth[ir_flat_start];
    const double slope = (y2 - y1) / (x2 - x1);
    const double intercept = y1 - x1 * slope;
    for (std::size_t u = 0; u <= 171; ++u) {
        depth[ir_blend_start + u] = (static_cast<double>(u) + x1) * slope + intercept;
    }
}

void AerosolsExtinction(const records::InstrumentSetup& setup, double elevationDeg, records::RowResults& results) {
    const bool direct = setup.Product_type == records::InstrumentKind::Direct;
    const bool extra_band = direct && checkAerosolInfraredExtinction(results);

    numeric::Vector um(results.Wavelength_array.size());
    for (std::size_t i = 0; i < um.size(); ++i) um[i] = results.Wavelength_array[i] / 1000;
    const double m = calculateAirmass(Constituent::Aerosols, elevationDeg, setup.Product_type);
    const auto n = static_cast<std::size_t>(std::max<std::int64_t>(setup.N, 0));
    results.Aerosols_optical_depth.assign(n, 0.0);
    results.Aerosols_optical_depth_7ch.assign(n, 0.0);
    results.Aerosols_transmission_7ch.assign(n, 0.0);
    auto& depth = results.Aerosols_optical_depth;

    // Grid index of aerosol channel k; band k runs from b(k) to b(k + 1) - 1.
    const auto b = [&](std::size_t k) -> std::size_t {
        if (k >= setup.Aerosols_channels.size()) return n;
        const auto g = static_cast<std::int64_t>(setup.Aerosols_channels[k] - records::kGridFirstWavelength);
        return static_cast<std::size_t>(std::clamp<std::int64_t>(g, 0, static_cast<std::int64_t>(n)));
    };
    const std::int64_t channels = results.Number_of_aerosols_channels;

    if (direct) {
        if (channels == 3) {
            fillBand(results, um, 0, 0, b(1), depth);
            fillBand(results, um, 1, b(1), n, depth);
        } else if (channels == 4) {
            fillBand(results, um, 0, 0, b(1), depth);
            fillBand(results, um, 1, b(1), b(2), depth);
            if (!extra_band) {
                fillBand(results, um, 2, b(2), n, depth);
            } else if (results.Alpha_array_um.size() > 3 && results.Beta_array_um.size() > 3) {
                results.Beta_array_um[3] = results.Beta_array_um[2];
                results.Alpha_array_um[3] = ir_flat_alpha;
                fillBand(results, um, 2, b(2), ir_flat_start, depth);
                fillBand(results, um, 3, ir_flat_start, n, depth);
            }
        }
        if (extra_band) smoothIRAerosolExtinction(results);
    } else {
        if (channels == 5) {
            fillBand(results, um, 0, 0, b(1), depth);
            fillBand(results, um, 1, b(1), b(2), depth);
            fillBand(results, um, 2, b(2), b(3), depth);
            fillBand(results, um, 3, b(3), n, depth);
        } else if (channels == 7) {
            fillBand(results, um, 0, 0, b(1), depth);
            for (std::size_t k = 1; k < 5; ++k) fillBand(results, um, k, b(k), b(k + 1), depth);
            fillBand(results, um, 5, b(5), n, depth);
            // The 7-channel variant continues the 676-880 nm law beyond 676 nm.
            auto& depth7 = results.Aerosols_optical_depth_7ch;
            std::copy_n(depth.begin(), std::min(b(3), n), depth7.begin());
            fillBand(results, um, 3, b(3), n, depth7);
            for (std::size_t i = 0; i < n; ++i) results.Aerosols_transmission_7ch[i] = std::exp((-m) * depth7[i]);
        }
    }

    if (results.Aerosols_transmission.size() < n) results.Aerosols_transmission.resize(n);
    for (std::size_t i = 0; i < n; ++i) results.Aerosols_transmission[i] = std::exp((-m) * depth[i]);
}

}  // namespace atmosphere
