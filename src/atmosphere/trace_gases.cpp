#include "atmosphere/trace_gases.h"

#include <algorithm>
#include <cmath>

#include "atmosphere/airmass.h"
#include "atmosphere/gas_band.h"

namespace atmosphere {

namespace {

using gas_band::Band;
using gas_band::rowOrEmpty;

// Absorption bands (nm) of the tabulated cross-sections: element 0 of a
// gas's rows belongs to the first wavelength of its band.
constexpr Band kHno3 = gas_band::bandOf(280, 350);
constexpr Band kHno2 = gas_band::bandOf(300, 397);
constexpr Band kNo = gas_band::bandOf(2645, 2745);
constexpr Band kNo2 = gas_band::bandOf(280, 926);
constexpr Band kNo3 = gas_band::bandOf(400, 703);
constexpr Band kSo2u = gas_band::bandOf(280, 420);
constexpr Band kSo2i = gas_band::bandOf(3955, 4000);
constexpr Band kCh2o = gas_band::bandOf(280, 400);
constexpr Band kNh3 = gas_band::bandOf(1900, 4000);
constexpr Band kClno = gas_band::bandOf(280, 432);
constexpr Band kBro = gas_band::bandOf(296, 384);

// Background total-column abundances of the trace gases (atm-cm) at pressure
// ratio P = p / 101.325 kPa and temperature ratio T = (t + 273.15) / 273.15,
// after SMARTS2 (C. A. Gueymard, FSEC-PF-270-95, 1995; Solar Energy 71
// (2001) 325-346), plus the pollution column Apol of the gas where it has
// one. One row per gas, its coefficients in the order they appear in its
// expression:
//
//   gas   abundance u                                     a0          a1        a2        a3        a4
//   HNO3  a0 P^a1 / T^a2 + Apol                           3.6739e-4   0.13568   0.0714
//   HNO2  Apol + a0                                       1e-4
//   NO    a0 min(a1 + a2 P, a3 P) + Apol                  1e-4        0.74039   2.4154    57.314
//   NO2   a0 min(a1 + a2 P, a3 P) + Apol + a4             1e-4        1.864     0.20314   41.693    1.5e-4
//   NO3   Apol + a0                                       1e-5
//   SO2   a0 P^a1 exp((a2 + a3 P^2) - a4 P^3) + Apol      1.114e-5    0.81319   0.81356   3.0448    1.5652
//   CH2O  a0 + Apol                                       3e-4
//   NH3   exp(a0 + a1 x - a2 x^2 - a3 x^3 - a4 x^4)       -8.6472     2.239     2.3822    1.4408    0.46322
//         with x = log10 P
//   ClNO  a0                                              1.2e-4
//   BrO   a0                                              2.5e-6
//
// Where this model departs from SMARTS 2.9.5's expressions: the NH3 fit
// there takes the natural logarithm of P, NO3 is 5e-5 there, and its NO2
// expression has no fixed term a4.
struct AbundanceFit {
    double a0 = 0, a1 = 0, a2 = 0, a3 = 0, a4 = 0;
};
constexpr AbundanceFit kHno3Abundance{3.6739 * 1e-4, 0.13568, 0.0714};
constexpr AbundanceFit kHno2Abundance{1e-4};
constexpr AbundanceFit kNoAbundance{1e-4, 0.74039, 2.4154, 57.314};
constexpr AbundanceFit kNo2Abundance{1e-4, 1.864, 0.20314, 41.693, 1.5 * 1e-4};
constexpr AbundanceFit kNo3Abundance{1e-5};
constexpr AbundanceFit kSo2Abundance{1.114 * 1e-5, 0.81319, 0.81356, 3.0448, 1.5652};
constexpr AbundanceFit kCh2oAbundance{3 * 1e-4};
constexpr AbundanceFit kNh3Abundance{-8.6472, 2.239, 2.3822, 1.4408, 0.46322};
constexpr AbundanceFit kClnoAbundance{1.2 * 1e-4};
constexpr AbundanceFit kBroAbundance{2.5 * 1e-6};

// Temperature dependence of the cross-sections (K): k1 + dT k2 for NO2, NO3
// and CH2O with dT = T_K - T_ref at the ambient temperature T_K, and for SO2
// (ultraviolet) at a fixed dT; k1 exp(k2 dT) for HNO3 and
// k1 (1 + k2 dT + k3 dT^2) for ClNO, both at a fixed dT.
constexpr double kNo2ReferenceK = 220;
constexpr double kNo3ReferenceK = 230;
constexpr double kCh2oReferenceK = 317;
constexpr double kHno3OffsetK = -63.8;
constexpr double kSo2OffsetK = 34.1;
constexpr double kClnoOffsetK = -66;
constexpr double kClnoOffsetSquared = 4356;  // (-66 K)^2

// Scales of the HNO3 rows: k1 x 0.1 (then x 1e-19 with the Loschmidt
// number), k2 x 1e-3 per K.
constexpr double kHno3K1Scale = 0.1;
constexpr double kHno3K2Scale = 1e-3;
constexpr double kHno3CrossSectionScale = 1e-19;

std::size_t shortest(const numeric::Vector& a, const numeric::Vector& b) { return std::min(a.size(), b.size()); }

}  // namespace

// Optical depth = cross-section at its temperature x column abundance x air
// mass, per gas (the tables above).
void TraceGasesAbsorption(Beam beam_type, records::Vmet& vmet, const records::AtmosphericData& atmData,
                          double elv) {
    const double p = vmet.inputs.PressureRatio;
    const double t = vmet.inputs.TemperatureRatio;
    const double tk = vmet.inputs.TemperatureKelvin;
    const double l = vmet.setup.Loschmidt_constant;

    // Each expression is evaluated left to right as written above.
    const AbundanceFit& hno3 = kHno3Abundance;
    const double abu_hno3 = (hno3.a0 * std::pow(p, hno3.a1)) / std::pow(t, hno3.a2) + vmet.setup.Apol_hno3;
    const double abu_hno2 = vmet.setup.Apol_hno2 + kHno2Abundance.a0;
    const AbundanceFit& no = kNoAbundance;
    const double abu_no = no.a0 * std::min(no.a1 + no.a2 * p, no.a3 * p) + vmet.setup.Apol_no;
    const AbundanceFit& no2 = kNo2Abundance;
    const double abu_no2 = no2.a0 * std::min(no2.a1 + no2.a2 * p, no2.a3 * p) + vmet.setup.Apol_no2 + no2.a4;
    const double abu_no3 = vmet.setup.Apol_no3 + kNo3Abundance.a0;
    const AbundanceFit& so2 = kSo2Abundance;
    const double abu_so2 =
        (so2.a0 * std::pow(p, so2.a1)) * std::exp((so2.a2 + so2.a3 * std::pow(p, 2.0)) - so2.a4 * std::pow(p, 3.0)) +
        vmet.setup.Apol_so2;
    const double abu_ch2o = kCh2oAbundance.a0 + vmet.setup.Apol_ch2o;
    const AbundanceFit& nh3 = kNh3Abundance;
    const double x = std::log10(p);
    const double abu_nh3 = std::exp(nh3.a0 + nh3.a1 * x - nh3.a2 * std::pow(x, 2.0) - nh3.a3 * std::pow(x, 3.0) -
                                    nh3.a4 * std::pow(x, 4.0));
    const double abu_clno = kClnoAbundance.a0;
    const double abu_bro = kBroAbundance.a0;

    const auto m = [&](Constituent c) { return beamAirmass(beam_type, c, elv, vmet.setup.Product_type); };
    const double m_hno3 = m(Constituent::HNO3), m_hno2 = m(Constituent::HNO2), m_no = m(Constituent::NO),
                 m_no2 = m(Constituent::NO2), m_no3 = m(Constituent::NO3), m_ch2o = m(Constituent::CH2O),
                 m_nh3 = m(Constituent::NH3), m_clno = m(Constituent::ClNO), m_bro = m(Constituent::BrO);
    // One SO2 profile for both bands.
    const double m_so2u = m(Constituent::SO2), m_so2i = m_so2u;

    const std::size_t n = vmet.setup.N > 0 ? static_cast<std::size_t>(vmet.setup.N) : 0;
    numeric::Vector& trans = vmet.results.Trace_gases_transmission;
    numeric::Vector& depth = vmet.results.Trace_gases_optical_depth;
    trans.assign(n, 1.0);
    depth.assign(n, 0.0);

    // Temperature terms, once per call.
    const double dt_no2 = tk - kNo2ReferenceK;
    const double dt_no3 = tk - kNo3ReferenceK;
    const double dt_ch2o = tk - kCh2oReferenceK;

    // Every product is evaluated left to right as written. The transmittance
    // product is taken in the order of the calls below.
    {
        const numeric::Vector& k1 = rowOrEmpty(atmData.Abs_hno3, 1);
        const numeric::Vector& k2 = rowOrEmpty(atmData.Abs_hno3, 2);
        gas_band::addGas(trans, depth, kHno3, shortest(k1, k2), [&](std::size_t j) {
            const double sigma = ((k1[j] * kHno3K1Scale) * std::exp((kHno3K2Scale * k2[j]) * kHno3OffsetK)) * l;
            return ((kHno3CrossSectionScale * sigma) * abu_hno3) * m_hno3;
        });
    }
    {
        const numeric::Vector& k1 = rowOrEmpty(atmData.Abs_hno2, 1);
        gas_band::addGas(trans, depth, kHno2, k1.size(),
                         [&](std::size_t j) { return ((k1[j] * abu_hno2) * m_hno2) * l; });
    }
    {
        const numeric::Vector& k1 = rowOrEmpty(atmData.Abs_no, 1);
        gas_band::addGas(trans, depth, kNo, k1.size(), [&](std::size_t j) { return (k1[j] * abu_no) * m_no; });
    }
    {
        const numeric::Vector& k1 = rowOrEmpty(atmData.Abs_no2, 1);
        const numeric::Vector& k2 = rowOrEmpty(atmData.Abs_no2, 2);
        gas_band::addGas(trans, depth, kNo2, shortest(k1, k2), [&](std::size_t j) {
            return (((dt_no2 * k2[j] + k1[j]) * l) * abu_no2) * m_no2;
        });
    }
    {
        const numeric::Vector& k1 = rowOrEmpty(atmData.Abs_no3, 1);
        const numeric::Vector& k2 = rowOrEmpty(atmData.Abs_no3, 2);
        gas_band::addGas(trans, depth, kNo3, shortest(k1, k2), [&](std::size_t j) {
            return (((dt_no3 * k2[j] + k1[j]) * l) * abu_no3) * m_no3;
        });
    }
    {
        const numeric::Vector& k1 = rowOrEmpty(atmData.Abs_so2u, 1);
        const numeric::Vector& k2 = rowOrEmpty(atmData.Abs_so2u, 2);
        gas_band::addGas(trans, depth, kSo2u, shortest(k1, k2), [&](std::size_t j) {
            return (((k2[j] * kSo2OffsetK + k1[j]) * l) * abu_so2) * m_so2u;
        });
    }
    {
        const numeric::Vector& k1 = rowOrEmpty(atmData.Abs_so2i, 1);
        gas_band::addGas(trans, depth, kSo2i, k1.size(), [&](std::size_t j) { return (k1[j] * abu_so2) * m_so2i; });
    }
    {
        const numeric::Vector& k1 = rowOrEmpty(atmData.Abs_ch2o, 1);
        const numeric::Vector& k2 = rowOrEmpty(atmData.Abs_ch2o, 2);
        gas_band::addGas(trans, depth, kCh2o, shortest(k1, k2), [&](std::size_t j) {
            return (((dt_ch2o * k2[j] + k1[j]) * l) * abu_ch2o) * m_ch2o;
        });
    }
    {
        const numeric::Vector& k1 = rowOrEmpty(atmData.Abs_nh3, 1);
        gas_band::addGas(trans, depth, kNh3, k1.size(), [&](std::size_t j) { return (k1[j] * abu_nh3) * m_nh3; });
    }
    {
        const numeric::Vector& k1 = rowOrEmpty(atmData.Abs_clno, 1);
        const numeric::Vector& k2 = rowOrEmpty(atmData.Abs_clno, 2);
        const numeric::Vector& k3 = rowOrEmpty(atmData.Abs_clno, 3);
        gas_band::addGas(trans, depth, kClno, std::min(shortest(k1, k2), k3.size()), [&](std::size_t j) {
            const double correction = (k2[j] * kClnoOffsetK + 1) + kClnoOffsetSquared * k3[j];
            return (((correction * k1[j]) * l) * abu_clno) * m_clno;
        });
    }
    {
        const numeric::Vector& k1 = rowOrEmpty(atmData.Abs_bro, 1);
        gas_band::addGas(trans, depth, kBro, k1.size(), [&](std::size_t j) { return ((k1[j] * l) * abu_bro) * m_bro; });
    }
}

}  // namespace atmosphere
