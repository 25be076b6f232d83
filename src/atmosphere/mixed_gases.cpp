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

// Total-column abundances of the uniformly mixed gases (atm-cm; the O4
// abundance carries the squared Loschmidt number, which the scale of its
// coefficients below offsets) at pressure ratio P = p / 101.325 kPa and
// temperature ratio T = (t + 273.15) / 273.15, from SMARTS2: C. A.
// Gueymard, FSEC-PF-270-95 (1995) and Solar Energy 71 (2001) 325-346, "gas
// abundances for the total column" as SMARTS 2.9.5 evaluates them. One row
// per gas, its coefficients in the order they appear in its expression:
//
//   gas   abundance u                              a0          a1        a2        a3       a4
//   CH4   a0 (a1 P) T^a2                           1.31195     1.1245    0.047283
//   CO    a0 P^a1 exp((a2 - a3 P) + a4 P^2)        0.31491     2.6105    0.82546   2.9753   0.88437
//   CO2   a0 c P      (c: CO2 mixing ratio, ppm)   0.802685
//   N2    a0 P^a1 / T^a2                           3.8298      1.8643    0.50342
//   N2O   a0 P^a1                                  0.24344     1.1625
//   O2    a0 P                                     1.67766e5
//   O4    a0 L^2 P^a1 / T^a2  (L: Loschmidt, cm-3) 1.8171e4    1.7984    0.344
//
// (CH4: the pressure ratio enters as the factor 1.1245 P, as SMARTS 2.9.5 has it.)
struct AbundanceFit {
    double a0 = 0, a1 = 0, a2 = 0, a3 = 0, a4 = 0;
};
constexpr AbundanceFit kCh4Abundance{1.31195, 1.1245, 0.047283};
constexpr AbundanceFit kCoAbundance{0.31491, 2.6105, 0.82546, 2.9753, 0.88437};
constexpr AbundanceFit kCo2Abundance{0.802685};
constexpr AbundanceFit kN2Abundance{3.8298, 1.8643, 0.50342};
constexpr AbundanceFit kN2oAbundance{0.24344, 1.1625};
constexpr AbundanceFit kO2Abundance{1.67766 * 1e5};
constexpr AbundanceFit kO4Abundance{1.8171 * 1e4, 1.7984, 0.344};

// Scale of the tabulated O4 coefficients, 1e-46 (formed as 1e-32 / 1e14).
constexpr double kO4CoefficientScale = 1e-32 / 1e14;

}  // namespace

// Optical depth = tabulated coefficient x column abundance x air mass, per gas.
void MixedGasesAbsorption(Beam beam_type, const records::InstrumentSetup& setup, const records::RowInputs& inputs,
                          const records::AtmosphericData& atmData, double elevationDeg,
                          records::RowResults& results) {
    const double p = inputs.PressureRatio;
    const double t = inputs.TemperatureRatio;
    const double l = setup.Loschmidt_constant;

    // Each product is evaluated in the order of its expression above.
    const AbundanceFit& ch4 = kCh4Abundance;
    const double abu_ch4 = (ch4.a0 * (ch4.a1 * p)) * std::pow(t, ch4.a2);
    const AbundanceFit& co = kCoAbundance;
    const double abu_co = (co.a0 * std::pow(p, co.a1)) * std::exp((co.a2 - co.a3 * p) + co.a4 * std::pow(p, 2.0));
    const double abu_co2 = (kCo2Abundance.a0 * setup.Co2_ppm) * p;
    const AbundanceFit& n2 = kN2Abundance;
    const double abu_n2 = (n2.a0 * std::pow(p, n2.a1)) / std::pow(t, n2.a2);
    const double abu_n2o = kN2oAbundance.a0 * std::pow(p, kN2oAbundance.a1);
    const double abu_o2 = kO2Abundance.a0 * p;
    const AbundanceFit& o4 = kO4Abundance;
    const double abu_o4 = ((o4.a0 * (l * l)) * std::pow(p, o4.a1)) / std::pow(t, o4.a2);

    const auto m = [&](Constituent c) { return beamAirmass(beam_type, c, elevationDeg, setup.Product_type); };
    const double m_ch4 = m(Constituent::CH4), m_co = m(Constituent::CO), m_co2 = m(Constituent::CO2),
                 m_n2 = m(Constituent::N2), m_n2o = m(Constituent::N2O), m_o2 = m(Constituent::O2),
                 m_o4 = m(Constituent::O4);

    const std::size_t n = setup.N > 0 ? static_cast<std::size_t>(setup.N) : 0;
    numeric::Vector& trans = results.Mixed_gases_transmission;
    numeric::Vector& depth = results.Mixed_gases_optical_depth;
    trans.assign(n, 1.0);
    depth.assign(n, 0.0);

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
                     [&](std::size_t j) { return (kO4CoefficientScale * (k_o4[j] * abu_o4)) * m_o4; });
}

}  // namespace atmosphere
