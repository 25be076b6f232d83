// A global instrument's solver record as the spectrum solver leaves it before
// the diffuse-sky model: grid, gas inputs, Rayleigh scattering, a smooth ozone
// optical depth, extraterrestrial spectrum and unit transmittances. Built by
// code, for the tests of the diffuse and cloud model.
#pragma once

#include <cmath>
#include <cstddef>

#include "atmosphere/airmass.h"
#include "atmosphere/rayleigh.h"
#include "numeric/array.h"
#include "records/vmet.h"

namespace testsupport {

// e0: extraterrestrial spectral irradiance (W/m2/nm), flat. ozone_column:
// vertical ozone column (atm-cm) of a Hartley-Huggins-like cross-section that
// falls by e per 12 nm from 40 /atm-cm at 280 nm; Ozone_optical_depth holds
// it times the ozone air mass, as the ozone retrieval leaves it.
inline records::Vmet GlobalDiffuseRecord(double elv, double ozone_column = 0.3, double e0 = 1.5) {
    records::Vmet v;
    v.Product_type = records::InstrumentKind::Global;
    v.N = 3721;
    v.Wavelength_array = numeric::Array(280, 4000, 1);
    v.Default_wavelength_array = v.Wavelength_array;
    v.PressureRatio = 1;
    v.TemperatureRatio = (20 + 273.15) / 273.15;
    v.TemperatureKelvin = 20 + 273.15;
    v.Co2_ppm = 400;
    v.Loschmidt_constant = 1e19 * 2.6867775;
    v.G_vmet_factor = 2;
    v.Am0 = {v.Wavelength_array, numeric::ArrayOf(e0, v.N)};
    v.Rayleigh_optical_depth = numeric::ArrayOf(1, v.N);
    v.Rayleigh_transmission = numeric::ArrayOf(1, v.N);
    atmosphere::RayleighScattering(v, elv);

    const double m_o3 = atmosphere::calculateAirmass(atmosphere::Constituent::O3, elv, v.Product_type);
    v.Ozone_optical_depth.resize(v.N);
    v.Ozone_transmission.resize(v.N);
    for (std::size_t i = 0; i < v.Ozone_optical_depth.size(); ++i) {
        v.Ozone_optical_depth[i] = ozone_column * 40 * std::exp(-static_cast<double>(i) / 12) * m_o3;
        v.Ozone_transmission[i] = std::exp(-v.Ozone_optical_depth[i]);
    }
    v.Mixed_gases_transmission = numeric::ArrayOf(1, v.N);
    v.Trace_gases_transmission = numeric::ArrayOf(1, v.N);
    v.Water_vapour_transmission = numeric::ArrayOf(1, v.N);
    v.Water_vapour_transmission_diffuse = numeric::ArrayOf(1, v.N);
    v.Aerosols_transmission = numeric::ArrayOf(1, v.N);
    return v;
}

// The clear-sky global spectrum of the record: Am0 times all direct-beam
// transmittances, times G_vmet_factor.
inline numeric::Vector ClearSkyGlobalSpectrum(const records::Vmet& v) {
    numeric::Vector s(v.Rayleigh_transmission.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] = v.Am0[1][i] * v.Rayleigh_transmission[i] * v.Mixed_gases_transmission[i] *
               v.Trace_gases_transmission[i] * v.Aerosols_transmission[i] * v.Ozone_transmission[i] *
               v.Water_vapour_transmission[i] * v.G_vmet_factor;
    }
    return s;
}

}  // namespace testsupport
