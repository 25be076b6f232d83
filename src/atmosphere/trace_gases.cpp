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

// Column abundances (atm-cm) of the gases, the expressions of the table above.
struct Abundances {
    double hno3, hno2, no, no2, no3, so2, ch2o, nh3, clno, bro;
};

Abundances abundancesOf(double p, double t, const records::InstrumentSetup& setup) {
    Abundances u{};
    // Each expression is evaluated left to right as written above.
    const AbundanceFit& hno3 = kHno3Abundance;
    u.hno3 = (hno3.a0 * std::pow(p, hno3.a1)) / std::pow(t, hno3.a2) + setup.Apol_hno3;
    u.hno2 = setup.Apol_hno2 + kHno2Abundance.a0;
    const AbundanceFit& no = kNoAbundance;
    u.no = no.a0 * std::min(no.a1 + no.a2 * p, no.a3 * p) + setup.Apol_no;
    const AbundanceFit& no2 = kNo2Abundance;
    u.no2 = no2.a0 * std::min(no2.a1 + no2.a2 * p, no2.a3 * p) + setup.Apol_no2 + no2.a4;
    u.no3 = setup.Apol_no3 + kNo3Abundance.a0;
    const AbundanceFit& so2 = kSo2Abundance;
    u.so2 =
        (so2.a0 * std::pow(p, so2.a1)) * std::exp((so2.a2 + so2.a3 * std::pow(p, 2.0)) - so2.a4 * std::pow(p, 3.0)) +
        setup.Apol_so2;
    u.ch2o = kCh2oAbundance.a0 + setup.Apol_ch2o;
    const AbundanceFit& nh3 = kNh3Abundance;
    const double x = std::log10(p);
    u.nh3 = std::exp(nh3.a0 + nh3.a1 * x - nh3.a2 * std::pow(x, 2.0) - nh3.a3 * std::pow(x, 3.0) -
                     nh3.a4 * std::pow(x, 4.0));
    u.clno = kClnoAbundance.a0;
    u.bro = kBroAbundance.a0;
    return u;
}

// Relative air masses of the gases along the beam. One SO2 profile for both bands.
struct AirMasses {
    double hno3, hno2, no, no2, no3, ch2o, nh3, clno, bro, so2u, so2i;
};

AirMasses airMassesOf(Beam beam_type, double elevationDeg, records::InstrumentKind kind) {
    const auto m = [&](Constituent c) { return beamAirmass(beam_type, c, elevationDeg, kind); };
    AirMasses a{};
    a.hno3 = m(Constituent::HNO3);
    a.hno2 = m(Constituent::HNO2);
    a.no = m(Constituent::NO);
    a.no2 = m(Constituent::NO2);
    a.no3 = m(Constituent::NO3);
    a.ch2o = m(Constituent::CH2O);
    a.nh3 = m(Constituent::NH3);
    a.clno = m(Constituent::ClNO);
    a.bro = m(Constituent::BrO);
    a.so2u = m(Constituent::SO2);
    a.so2i = a.so2u;
    return a;
}

// What every gas's optical depth is formed from.
struct GasTerms {
    Abundances u;
    AirMasses m;
    double l;  // Loschmidt number, molecules per cm3
    // Temperature terms of the cross-sections, K.
    double dt_no2, dt_no3, dt_ch2o;
};

// HNO3, HNO2, NO, NO2 and NO3, in this order. Every product is evaluated left
// to right as written.
void addNitrogenGases(const records::AtmosphericData& atmData, const GasTerms& g, numeric::Vector& trans,
                      numeric::Vector& depth) {
    const double l = g.l;
    {
        const numeric::Vector& k1 = rowOrEmpty(atmData.Abs_hno3, 1);
        const numeric::Vector& k2 = rowOrEmpty(atmData.Abs_hno3, 2);
        gas_band::addGas(trans, depth, kHno3, shortest(k1, k2), [&](std::size_t j) {
            const double sigma = ((k1[j] * kHno3K1Scale) * std::exp((kHno3K2Scale * k2[j]) * kHno3OffsetK)) * l;
            return ((kHno3CrossSectionScale * sigma) * g.u.hno3) * g.m.hno3;
        });
    }
    {
        const numeric::Vector& k1 = rowOrEmpty(atmData.Abs_hno2, 1);
        gas_band::addGas(trans, depth, kHno2, k1.size(),
                         [&](std::size_t j) { return ((k1[j] * g.u.hno2) * g.m.hno2) * l; });
    }
    {
        const numeric::Vector& k1 = rowOrEmpty(atmData.Abs_no, 1);
        gas_band::addGas(trans, depth, kNo, k1.size(), [&](std::size_t j) { return (k1[j] * g.u.no) * g.m.no; });
    }
    {
        const numeric::Vector& k1 = rowOrEmpty(atmData.Abs_no2, 1);
        const numeric::Vector& k2 = rowOrEmpty(atmData.Abs_no2, 2);
        gas_band::addGas(trans, depth, kNo2, shortest(k1, k2), [&](std::size_t j) {
            return (((g.dt_no2 * k2[j] + k1[j]) * l) * g.u.no2) * g.m.no2;
        });
    }
    {
        const numeric::Vector& k1 = rowOrEmpty(atmData.Abs_no3, 1);
        const numeric::Vector& k2 = rowOrEmpty(atmData.Abs_no3, 2);
        gas_band::addGas(trans, depth, kNo3, shortest(k1, k2), [&](std::size_t j) {
            return (((g.dt_no3 * k2[j] + k1[j]) * l) * g.u.no3) * g.m.no3;
        });
    }
}

// SO2 (ultraviolet, then infrared), CH2O, NH3, ClNO and BrO, in this order.
void addOtherGases(const records::AtmosphericData& atmData, const GasTerms& g, numeric::Vector& trans,
                   numeric::Vector& depth) {
    const double l = g.l;
    {
        const numeric::Vector& k1 = rowOrEmpty(atmData.Abs_so2u, 1);
        const numeric::Vector& k2 = rowOrEmpty(atmData.Abs_so2u, 2);
        gas_band::addGas(trans, depth, kSo2u, shortest(k1, k2), [&](std::size_t j) {
            return (((k2[j] * kSo2OffsetK + k1[j]) * l) * g.u.so2) * g.m.so2u;
        });
    }
    {
        const numeric::Vector& k1 = rowOrEmpty(atmData.Abs_so2i, 1);
        gas_band::addGas(trans, depth, kSo2i, k1.size(), [&](std::size_t j) { return (k1[j] * g.u.so2) * g.m.so2i; });
    }
    {
        const numeric::Vector& k1 = rowOrEmpty(atmData.Abs_ch2o, 1);
        const numeric::Vector& k2 = rowOrEmpty(atmData.Abs_ch2o, 2);
        gas_band::addGas(trans, depth, kCh2o, shortest(k1, k2), [&](std::size_t j) {
            return (((g.dt_ch2o * k2[j] + k1[j]) * l) * g.u.ch2o) * g.m.ch2o;
        });
    }
    {
        const numeric::Vector& k1 = rowOrEmpty(atmData.Abs_nh3, 1);
        gas_band::addGas(trans, depth, kNh3, k1.size(), [&](std::size_t j) { return (k1[j] * g.u.nh3) * g.m.nh3; });
    }
    {
        const numeric::Vector& k1 = rowOrEmpty(atmData.Abs_clno, 1);
        const numeric::Vector& k2 = rowOrEmpty(atmData.Abs_clno, 2);
        const numeric::Vector& k3 = rowOrEmpty(atmData.Abs_clno, 3);
        gas_band::addGas(trans, depth, kClno, std::min(shortest(k1, k2), k3.size()), [&](std::size_t j) {
            const double correction = (k2[j] * kClnoOffsetK + 1) + kClnoOffsetSquared * k3[j];
            return (((correction * k1[j]) * l) * g.u.clno) * g.m.clno;
        });
    }
    {
        const numeric::Vector& k1 = rowOrEmpty(atmData.Abs_bro, 1);
        gas_band::addGas(trans, depth, kBro, k1.size(),
                         [&](std::size_t j) { return ((k1[j] * l) * g.u.bro) * g.m.bro; });
    }
}

}  // namespace

// Optical depth = cross-section at its temperature x column abundance x air
// mass, per gas (the tables above).
void TraceGasesAbsorption(Beam beam_type, const records::InstrumentSetup& setup, const records::RowInputs& inputs,
                          const records::AtmosphericData& atmData, double elevationDeg,
                          records::RowResults& results) {
    const double tk = inputs.TemperatureKelvin;
    GasTerms g{};
    g.u = abundancesOf(inputs.PressureRatio, inputs.TemperatureRatio, setup);
    g.m = airMassesOf(beam_type, elevationDeg, setup.Product_type);
    g.l = setup.Loschmidt_constant;

    const std::size_t n = setup.N > 0 ? static_cast<std::size_t>(setup.N) : 0;
    numeric::Vector& trans = results.Trace_gases_transmission;
    numeric::Vector& depth = results.Trace_gases_optical_depth;
    trans.assign(n, 1.0);
    depth.assign(n, 0.0);

    // Temperature terms, once per call.
    g.dt_no2 = tk - kNo2ReferenceK;
    g.dt_no3 = tk - kNo3ReferenceK;
    g.dt_ch2o = tk - kCh2oReferenceK;

    // The transmittance product is taken in the order of the gases below.
    addNitrogenGases(atmData, g, trans, depth);
    addOtherGases(atmData, g, trans, depth);
}

}  // namespace atmosphere
