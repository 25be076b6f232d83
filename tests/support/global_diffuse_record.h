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
    v.setup.Product_type = records::InstrumentKind::Global;
    v.setup.N = 3721;
    v.results.Wavelength_array = numeric::Array(280, 4000, 1);
    v.setup.Default_wavelength_array = v.results.Wavelength_array;
    v.inputs.PressureRatio = 1;
    v.inputs.TemperatureRatio = (20 + 273.15) / 273.15;
    v.inputs.TemperatureKelvin = 20 + 273.15;
    v.setup.Co2_ppm = 400;
    v.setup.Loschmidt_constant = 1e19 * 2.6867775;
    v.setup.G_vmet_factor = 2;
    v.inputs.Am0 = {v.results.Wavelength_array, numeric::ArrayOf(e0, v.setup.N)};
    v.results.Rayleigh_optical_depth = numeric::ArrayOf(1, v.setup.N);
    v.results.Rayleigh_transmission = numeric::ArrayOf(1, v.setup.N);
    atmosphere::RayleighScattering(v.results.Wavelength_array, v.inputs.PressureRatio, elv, v.setup.Product_type,
                                   v.results);

    const double m_o3 = atmosphere::calculateAirmass(atmosphere::Constituent::O3, elv, v.setup.Product_type);
    v.results.Ozone_optical_depth.resize(v.setup.N);
    v.results.Ozone_transmission.resize(v.setup.N);
    for (std::size_t i = 0; i < v.results.Ozone_optical_depth.size(); ++i) {
        v.results.Ozone_optical_depth[i] = ozone_column * 40 * std::exp(-static_cast<double>(i) / 12) * m_o3;
        v.results.Ozone_transmission[i] = std::exp(-v.results.Ozone_optical_depth[i]);
    }
    v.results.Mixed_gases_transmission = numeric::ArrayOf(1, v.setup.N);
    v.results.Trace_gases_transmission = numeric::ArrayOf(1, v.setup.N);
    v.results.Water_vapour_transmission = numeric::ArrayOf(1, v.setup.N);
    v.results.Water_vapour_transmission_diffuse = numeric::ArrayOf(1, v.setup.N);
    v.results.Aerosols_transmission = numeric::ArrayOf(1, v.setup.N);
    return v;
}

// The clear-sky global spectrum of the record: Am0 times all direct-beam
// transmittances, times G_vmet_factor.
inline numeric::Vector ClearSkyGlobalSpectrum(const records::Vmet& v) {
    numeric::Vector s(v.results.Rayleigh_transmission.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] = v.inputs.Am0[1][i] * v.results.Rayleigh_transmission[i] * v.results.Mixed_gases_transmission[i] *
               v.results.Trace_gases_transmission[i] * v.results.Aerosols_transmission[i] * v.results.Ozone_transmission[i] *
               v.results.Water_vapour_transmission[i] * v.setup.G_vmet_factor;
    }
    return s;
}

}  // namespace testsupport
