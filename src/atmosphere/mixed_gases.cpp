#include "atmosphere/mixed_gases.h"

#include <cmath>

#include "atmosphere/airmass.h"
#include "atmosphere/gas_band.h"

namespace atmosphere {

namespace {

using gas_band::Band;
using gas_band::rowOrEmpty;

// Absorption bands (nm) of the tabulated coefficients: element 0 of a gas's
// row belongs to the first wavelength of its band.
constexpr Band kCh4 = gas_band::bandOf(1617, 4000);
constexpr Band kCo = gas_band::bandOf(2310, 2405);
constexpr Band kCo2 = gas_band::bandOf(1036, 4000);
constexpr Band kN2 = gas_band::bandOf(3645, 4000);
constexpr Band kN2o = gas_band::bandOf(1950, 4000);
constexpr Band kO2 = gas_band::bandOf(627, 1581);
constexpr Band kO4 = gas_band::bandOf(280, 1593);

}  // namespace

// Column abundances as functions of the pressure ratio P and temperature ratio
// T from Gueymard's SMARTS2 model (1995); optical depth = coefficient x
// abundance x air mass.
void MixedGasesAbsorption(Beam beam_type, records::Vmet& vmet, const records::AtmosphericData& atmData,
                          double elv) {
    const double p = vmet.PressureRatio;
    const double t = vmet.TemperatureRatio;
    const double l = vmet.Loschmidt_constant;

    const double abu_ch4 = (1.31195 * (1.1245 * p)) * std::pow(t, 0.047283);
    const double abu_co =
        (0.31491 * std::pow(p, 2.6105)) * std::exp((0.82546 - 2.9753 * p) + 0.88437 * std::pow(p, 2.0));
    const double abu_co2 = (0.802685 * vmet.Co2_ppm) * p;
    const double abu_n2 = (3.8298 * std::pow(p, 1.8643)) / std::pow(t, 0.50342);
    const double abu_n2o = 0.24344 * std::pow(p, 1.1625);
    const double abu_o2 = (1.67766 * 1e5) * p;
    const double abu_o4 = (((1.8171 * 1e4) * (l * l)) * std::pow(p, 1.7984)) / std::pow(t, 0.344);

    const auto m = [&](Constituent c) { return beamAirmass(beam_type, c, elv, vmet.Product_type); };
    const double m_ch4 = m(Constituent::CH4), m_co = m(Constituent::CO), m_co2 = m(Constituent::CO2),
                 m_n2 = m(Constituent::N2), m_n2o = m(Constituent::N2O), m_o2 = m(Constituent::O2),
                 m_o4 = m(Constituent::O4);

    const std::size_t n = vmet.N > 0 ? static_cast<std::size_t>(vmet.N) : 0;
    numeric::Vector& trans = vmet.Mixed_gases_transmission;
    numeric::Vector& depth = vmet.Mixed_gases_optical_depth;
    trans.assign(n, 1.0);
    depth.assign(n, 0.0);

    // The O4 cross-sections are tabulated in units that need 1e-46 (cm5/molecule2).
    const double o4_scale = 1e-32 / 1e14;

    // In the order CH4, CO, CO2, N2, N2O, O2, O4: the transmittance product is
    // taken in this order.
    const numeric::Vector& k_ch4 = rowOrEmpty(atmData.Abs_ch4, 1);
    gas_band::addGas(trans, depth, kCh4, k_ch4.size(), [&](std::size_t j) { return (k_ch4[j] * abu_ch4) * m_ch4; });
    const numeric::Vector& k_co = rowOrEmpty(atmData.Abs_co, 1);
    gas_band::addGas(trans, depth, kCo, k_co.size(), [&](std::size_t j) { return (k_co[j] * abu_co) * m_co; });
    const numeric::Vector& k_co2 = rowOrEmpty(atmData.Abs_co2, 1);
    gas_band::addGas(trans, depth, kCo2, k_co2.size(), [&](std::size_t j) { return (k_co2[j] * abu_co2) * m_co2; });
    const numeric::Vector& k_n2 = rowOrEmpty(atmData.Abs_n2, 1);
    gas_band::addGas(trans, depth, kN2, k_n2.size(), [&](std::size_t j) { return (k_n2[j] * abu_n2) * m_n2; });
    const numeric::Vector& k_n2o = rowOrEmpty(atmData.Abs_n2o, 1);
    gas_band::addGas(trans, depth, kN2o, k_n2o.size(), [&](std::size_t j) { return (k_n2o[j] * abu_n2o) * m_n2o; });
    const numeric::Vector& k_o2 = rowOrEmpty(atmData.Abs_o2, 1);
    gas_band::addGas(trans, depth, kO2, k_o2.size(), [&](std::size_t j) { return (k_o2[j] * abu_o2) * m_o2; });
    const numeric::Vector& k_o4 = rowOrEmpty(atmData.Abs_o4, 1);
    gas_band::addGas(trans, depth, kO4, k_o4.size(),
                     [&](std::size_t j) { return (o4_scale * (k_o4[j] * abu_o4)) * m_o4; });
}

}  // namespace atmosphere
