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

void fitPair(std::int64_t band_index, std::int64_t ch1, std::int64_t ch2, double m, records::Vmet& vmet) {
    approximateAlphaAndBeta(ch1, ch2, m, vmet);
    optimizeAlphaAndBeta(band_index, ch1, ch2, m, err_margin_op, vmet);
}

std::int64_t aerosolChannelPosition(const records::Vmet& vmet, std::size_t k) {
    return k < vmet.setup.Aerosols_channel_index.size() ? static_cast<std::int64_t>(vmet.setup.Aerosols_channel_index[k]) : -1;
}

// Fills depth[from, to) with band k's law beta_k * lambda^(-alpha_k).
void fillBand(records::Vmet& vmet, const numeric::Vector& um, std::size_t k, std::size_t from, std::size_t to,
              numeric::Vector& depth) {
    if (k >= vmet.results.Alpha_array_um.size() || k >= vmet.results.Beta_array_um.size()) return;
    to = std::min({to, depth.size(), um.size()});
    const double alpha = vmet.results.Alpha_array_um[k];
    const double beta = vmet.results.Beta_array_um[k];
    for (std::size_t i = from; i < to; ++i) depth[i] = std::pow(um[i], -alpha) * beta;
}

}  // namespace

void ExtractAerosolExtinction(AerosolPass calculation_type, records::Vmet& vmet, double elv) {
    const double m = calculateAirmass(Constituent::Aerosols, elv, vmet.setup.Product_type);
    const std::size_t n = std::min(vmet.setup.Default_wavelength_array.size(), vmet.results.Wavelength_array.size());
    std::copy_n(vmet.setup.Default_wavelength_array.begin(), n, vmet.results.Wavelength_array.begin());

    if (calculation_type == AerosolPass::Water) {
        vmet.results.Number_of_aerosols_channels = 3;
        for (std::size_t k = 0; k < 2; ++k) {
            fitPair(static_cast<std::int64_t>(k), aerosolChannelPosition(vmet, k), aerosolChannelPosition(vmet, k + 1),
                    m, vmet);
        }
    } else if (calculation_type == AerosolPass::IR) {
        vmet.results.Number_of_aerosols_channels = 4;
        fitPair(2, aerosolChannelPosition(vmet, 2), aerosolChannelPosition(vmet, 3), m, vmet);
    } else {  // AerosolPass::Global
        vmet.results.Number_of_aerosols_channels = vmet.setup.Number_of_vmet_channels - 2;
        // Adjacent pairs of aerosol channels, as in the visible pass: band k
        // lies between aerosol channels k and k + 1. Pairing raw channel
        // positions instead would fit the ozone channel, and on the
        // nine-channel instrument 880 nm against the 940 nm water-vapour
        // channel before any water vapour is modelled.
        for (std::int64_t k = 0; k <= vmet.results.Number_of_aerosols_channels - 2; ++k) {
            const auto band = static_cast<std::size_t>(k);
            fitPair(k, aerosolChannelPosition(vmet, band), aerosolChannelPosition(vmet, band + 1), m, vmet);
        }
    }
}

bool checkAerosolInfraredExtinction(const records::Vmet& vmet) {
    return vmet.results.Alpha_array_um.size() > 2 && vmet.results.Alpha_array_um[2] < 0;
}

void smoothIRAerosolExtinction(records::Vmet& vmet) {
    auto& depth = vmet.results.Aerosols_optical_depth;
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

void AerosolsExtinction(records::Vmet& vmet, double elv) {
    const bool direct = vmet.setup.Product_type == records::InstrumentKind::Direct;
    const bool extra_band = direct && checkAerosolInfraredExtinction(vmet);

    numeric::Vector um(vmet.results.Wavelength_array.size());
    for (std::size_t i = 0; i < um.size(); ++i) um[i] = vmet.results.Wavelength_array[i] / 1000;
    const double m = calculateAirmass(Constituent::Aerosols, elv, vmet.setup.Product_type);
    const auto n = static_cast<std::size_t>(std::max<std::int64_t>(vmet.setup.N, 0));
    vmet.results.Aerosols_optical_depth.assign(n, 0.0);
    vmet.results.Aerosols_optical_depth_7ch.assign(n, 0.0);
    vmet.results.Aerosols_transmission_7ch.assign(n, 0.0);
    auto& depth = vmet.results.Aerosols_optical_depth;

    // Grid index of aerosol channel k; band k runs from b(k) to b(k + 1) - 1.
    const auto b = [&](std::size_t k) -> std::size_t {
        if (k >= vmet.setup.Aerosols_channels.size()) return n;
        const auto g = static_cast<std::int64_t>(vmet.setup.Aerosols_channels[k] - records::kGridFirstWavelength);
        return static_cast<std::size_t>(std::clamp<std::int64_t>(g, 0, static_cast<std::int64_t>(n)));
    };
    const std::int64_t channels = vmet.results.Number_of_aerosols_channels;

    if (direct) {
        if (channels == 3) {
            fillBand(vmet, um, 0, 0, b(1), depth);
            fillBand(vmet, um, 1, b(1), n, depth);
        } else if (channels == 4) {
            fillBand(vmet, um, 0, 0, b(1), depth);
            fillBand(vmet, um, 1, b(1), b(2), depth);
            if (!extra_band) {
                fillBand(vmet, um, 2, b(2), n, depth);
            } else if (vmet.results.Alpha_array_um.size() > 3 && vmet.results.Beta_array_um.size() > 3) {
                vmet.results.Beta_array_um[3] = vmet.results.Beta_array_um[2];
                vmet.results.Alpha_array_um[3] = ir_flat_alpha;
                fillBand(vmet, um, 2, b(2), ir_flat_start, depth);
                fillBand(vmet, um, 3, ir_flat_start, n, depth);
            }
        }
        if (extra_band) smoothIRAerosolExtinction(vmet);
    } else {
        if (channels == 5) {
            fillBand(vmet, um, 0, 0, b(1), depth);
            fillBand(vmet, um, 1, b(1), b(2), depth);
            fillBand(vmet, um, 2, b(2), b(3), depth);
            fillBand(vmet, um, 3, b(3), n, depth);
        } else if (channels == 7) {
            fillBand(vmet, um, 0, 0, b(1), depth);
            for (std::size_t k = 1; k < 5; ++k) fillBand(vmet, um, k, b(k), b(k + 1), depth);
            fillBand(vmet, um, 5, b(5), n, depth);
            // The 7-channel variant continues the 676-880 nm law beyond 676 nm.
            auto& depth7 = vmet.results.Aerosols_optical_depth_7ch;
            std::copy_n(depth.begin(), std::min(b(3), n), depth7.begin());
            fillBand(vmet, um, 3, b(3), n, depth7);
            for (std::size_t i = 0; i < n; ++i) vmet.results.Aerosols_transmission_7ch[i] = std::exp((-m) * depth7[i]);
        }
    }

    if (vmet.results.Aerosols_transmission.size() < n) vmet.results.Aerosols_transmission.resize(n);
    for (std::size_t i = 0; i < n; ++i) vmet.results.Aerosols_transmission[i] = std::exp((-m) * depth[i]);
}

}  // namespace atmosphere
