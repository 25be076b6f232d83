// A synthetic direct instrument and atmosphere, built in code, for the tests
// of the retrieval steps: smooth reference tables with the layouts of
// atmParam.data, Gaussian channel responsivities, and a forward model that
// turns a known atmosphere into the channel currents it implies.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "atmosphere/aerosol_extinction.h"
#include "atmosphere/airmass.h"
#include "atmosphere/ozone.h"
#include "atmosphere/water_vapour.h"
#include "numeric/array.h"
#include "records/atm_data.h"
#include "records/vmet.h"

namespace testsupport {

inline constexpr std::size_t grid_length = 3721;  // 280 ... 4000 nm

// Extraterrestrial spectrum: a 5778 K black body scaled to about 1361 W/m2.
inline double syntheticAm0(double nm) {
    const double um = nm / 1000;
    const double planck = 1.0 / (std::pow(um, 5) * (std::exp(14388.0 / (um * 5778.0)) - 1));
    return planck * 0.0751;  // W/m2/nm at 1 AU, peak near 2 at 500 nm
}

// Water vapour band model: absorption bands at 940, 1130, 1380 and 1870 nm; no
// absorption within the aerosol channels' bands (up to 910 nm).
inline double syntheticWaterAbsorption(double nm) {
    double c1 = 0;
    const double centres[] = {940, 1130, 1380, 1870};
    const double strengths[] = {0.06, 0.1, 0.5, 0.8};
    for (int b = 0; b < 4; ++b) c1 += strengths[b] * std::exp(-std::pow((nm - centres[b]) / 20, 2));
    return nm < 915 ? 0.0 : c1;
}

inline records::AtmosphericData syntheticAtmosphere(double monthly_ozone_du = 300) {
    records::AtmosphericData atm;
    // Ozone cross-sections (cm2): Huggins bands below 345 nm, Chappuis band near 600 nm.
    atm.Abs_o3u = numeric::Mat(4, 812, 0);
    for (std::size_t i = 0; i < 812; ++i) {
        const double nm = 280.0 + static_cast<double>(i);
        atm.Abs_o3u[0][i] = nm;
        atm.Abs_o3u[1][i] = 5e-21 * std::exp(-std::pow((nm - 600) / 80, 2)) + 1e-18 * std::exp(-(nm - 280) / 12);
        atm.Abs_o3u[2][i] = 0.01;
        atm.Abs_o3u[3][i] = 0.005;
    }
    atm.Abs_o3i = numeric::Mat(2, 1531, 0);
    for (std::size_t j = 0; j < 1531; ++j) {
        atm.Abs_o3i[0][j] = 2470.0 + static_cast<double>(j);
        atm.Abs_o3i[1][j] = 0.02;
    }
    // Ozone temperature rows: altitude km, offset, factor, lower and upper limit (K).
    atm.Tc_o3 = numeric::Mat(5, 102, 0);
    for (std::size_t i = 0; i < 102; ++i) {
        atm.Tc_o3[0][i] = static_cast<double>(i);
        atm.Tc_o3[1][i] = 50 + static_cast<double>(i);
        atm.Tc_o3[2][i] = 0.1;
        atm.Tc_o3[3][i] = 200;
        atm.Tc_o3[4][i] = 240;
    }
    // Water vapour: band type 1 (reference 4.11467 cm), no amount or air-mass scaling.
    atm.Abs_h2o = numeric::Mat(17, 3561, 0);
    for (std::size_t k = 0; k < 3561; ++k) {
        const double nm = 440.0 + static_cast<double>(k);
        atm.Abs_h2o[0][k] = nm;
        atm.Abs_h2o[1][k] = syntheticWaterAbsorption(nm);
        atm.Abs_h2o[2][k] = 1;
        atm.Abs_h2o[7][k] = 4;
    }
    atm.Am0_ref = numeric::Mat(2, static_cast<std::int64_t>(grid_length), 0);
    for (std::size_t i = 0; i < grid_length; ++i) {
        atm.Am0_ref[0][i] = 280.0 + static_cast<double>(i);
        atm.Am0_ref[1][i] = syntheticAm0(280.0 + static_cast<double>(i));
    }
    atm.MonthlyO3 = {numeric::ArrayOf(monthly_ozone_du, 12)};
    return atm;
}

// A direct instrument of serial 118 and later (420, 492, 610, 676, 880,
// 940 nm) after instrument set-up and band responsivities, with Rayleigh
// transmittance and neutral mixed and trace gases.
inline records::Vmet syntheticDirectVmet(const records::AtmosphericData& atm, double elv = 45) {
    records::Vmet v;
    v.setup.Product_type = records::InstrumentKind::Direct;
    v.setup.Current_threshold = 0.008;
    v.setup.Channels = {420, 492, 610, 676, 880, 940};
    v.setup.Number_of_vmet_channels = 6;
    v.results.Number_of_aerosols_channels = 4;
    v.setup.Photodiode_area = 8.808;
    v.setup.N = static_cast<std::int64_t>(grid_length);
    v.setup.N_half_band = 30;
    v.setup.N_band = 61;
    v.results.Wavelength_array = numeric::Array(280, 4000, 1);
    v.setup.Default_wavelength_array = numeric::Array(280, 4000, 1);
    v.setup.Aerosols_channels = {420, 492, 676, 880};
    v.setup.Aerosols_channel_index = {0, 1, 3, 4};
    v.results.Alpha_array_um = numeric::ArrayOf(0, 4);
    v.results.Beta_array_um = numeric::ArrayOf(0, 4);
    v.setup.Aerosols_channel_ozone_index_1 = 1;
    v.setup.Aerosols_channel_ozone_index_2 = 3;
    v.setup.Ozone_channel = 610;
    v.setup.Ozone_channel_index = 2;
    v.setup.Water_vapour_channel = 940;
    v.setup.Water_vapour_channel_index = 5;
    v.setup.Loschmidt_constant = 1e19 * 2.6867775;
    v.setup.Golden_ratio = 0.61803398875;
    v.setup.Co2_ppm = 400;
    v.inputs.R = 1;
    v.inputs.Altitude = 500;
    v.inputs.TemperatureKelvin = 293.15;
    v.inputs.AmbientPressure_kpa = 95;
    v.inputs.Am0 = {atm.Am0_ref[0], atm.Am0_ref[1]};

    const double m_r = atmosphere::calculateAirmass(atmosphere::Constituent::Rayleigh, elv, v.setup.Product_type);
    v.results.Rayleigh_transmission.resize(grid_length);
    v.results.Rayleigh_optical_depth.resize(grid_length);
    for (std::size_t i = 0; i < grid_length; ++i) {
        const double um = v.results.Wavelength_array[i] / 1000;
        const double tau = (95 / 101.325) * 0.008569 * std::pow(um, -4) * (1 + 0.0113 * std::pow(um, -2));
        v.results.Rayleigh_optical_depth[i] = tau;
        v.results.Rayleigh_transmission[i] = std::exp(-tau * m_r);
    }
    v.results.Mixed_gases_transmission = numeric::ArrayOf(1, v.setup.N);
    v.results.Trace_gases_transmission = numeric::ArrayOf(1, v.setup.N);
    v.results.Ozone_transmission = numeric::ArrayOf(1, v.setup.N);
    v.results.Aerosols_transmission = numeric::ArrayOf(1, v.setup.N);
    v.results.Water_vapour_transmission = numeric::ArrayOf(1, v.setup.N);

    // Band windows and responsivities: Gaussian filters of 10 nm FWHM (A/W
    // already divided by the calibration factor).
    for (double c : v.setup.Channels) {
        numeric::Vector wl, resp;
        for (std::int64_t t = 0; t < v.setup.N_band; ++t) {
            const double nm = c - 30 + static_cast<double>(t);
            wl.push_back(nm);
            resp.push_back(0.2 * std::exp(-4 * std::log(2.0) * std::pow((nm - c) / 10, 2)));
        }
        v.setup.Channel_wavelength.push_back(wl);
        v.setup.Channel_responsivity.push_back(resp);
    }
    v.inputs.Channel_current = numeric::ArrayOf(0, 6);
    return v;
}

// A known atmosphere: one Angstrom law over the whole spectrum, a total ozone
// and a precipitable water column.
struct Truth {
    double alpha = 1.3;
    double beta = 0.08;
    double ozone = 0.3;  // atm-cm
    double water = 1.5;  // cm
};

// Channel currents the atmosphere implies for the instrument of v, computed
// with the model's own transmittances (area x sum over the band of Am0 x all
// transmittances x responsivity).
inline numeric::Vector forwardCurrents(const records::Vmet& instrument, const records::AtmosphericData& atm,
                                     const Truth& truth, double elv) {
    records::Vmet v = instrument;
    atmosphere::CalculateOzoneTemperature(v.inputs, atm, v.results);
    const double m_o3 = atmosphere::calculateAirmass(atmosphere::Constituent::O3, elv, v.setup.Product_type);
    atmosphere::ozoneAbsorption(truth.ozone, m_o3, v.setup, atm, v.results);
    atmosphere::WaterVapourAbsorption(atm.Abs_h2o, elv, truth.water, false, v.setup, v.inputs, v.results);
    const double m_aer = atmosphere::calculateAirmass(atmosphere::Constituent::Aerosols, elv, v.setup.Product_type);
    numeric::Vector currents;
    for (std::size_t c = 0; c < v.setup.Channels.size(); ++c) {
        const auto first = static_cast<std::size_t>(v.setup.Channels[c]) - 30 - 280;
        double s = 0;
        for (std::size_t t = 0; t < 61; ++t) {
            const std::size_t g = first + t;
            const double um = v.results.Wavelength_array[g] / 1000;
            const double aer = std::exp(-m_aer * truth.beta * std::pow(um, -truth.alpha));
            s += v.inputs.Am0[1][g] * v.results.Rayleigh_transmission[g] * v.results.Mixed_gases_transmission[g] *
                 v.results.Trace_gases_transmission[g] * aer * v.results.Ozone_transmission[g] * v.results.Water_vapour_transmission[g] *
                 v.setup.Channel_responsivity[c][t];
        }
        currents.push_back(v.setup.Photodiode_area * s);
    }
    return currents;
}

// The direct instrument's retrieval sequence as the spectrum solver runs it
// after the fixed absorbers.
inline void runDirectRetrievals(records::Vmet& v, const records::AtmosphericData& atm, double elv,
                                std::int64_t month) {
    atmosphere::CalculateOzoneTemperature(v.inputs, atm, v.results);
    atmosphere::ExtractOzoneAbsorption(v.setup, v.inputs, atm, elv, month, 0, v.results);
    atmosphere::ExtractAerosolExtinction(atmosphere::AerosolPass::Water, v.setup, v.inputs, elv, v.results);
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            atmosphere::ExtractAerosolExtinction(atmosphere::AerosolPass::IR, v.setup, v.inputs, elv, v.results);
        }
        atmosphere::AerosolsExtinction(v.setup, elv, v.results);
        atmosphere::ExtractWaterVapourAbsorption(v.setup, v.inputs, atm, elv, v.results);
        atmosphere::WaterVapourAbsorption(atm.Abs_h2o, elv, v.results.Ab_h2o, false, v.setup, v.inputs, v.results);
    }
}

// The solved direct spectrum: Am0 times the six transmittances, left to right.
inline numeric::Vector directSpectrum(const records::Vmet& v) {
    numeric::Vector out(v.results.Rayleigh_transmission.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = v.inputs.Am0[1][i] * v.results.Rayleigh_transmission[i] * v.results.Mixed_gases_transmission[i] *
                 v.results.Trace_gases_transmission[i] * v.results.Aerosols_transmission[i] * v.results.Ozone_transmission[i] *
                 v.results.Water_vapour_transmission[i];
    }
    return out;
}

}  // namespace testsupport
