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

std::size_t shortest(const numeric::Vector& a, const numeric::Vector& b) { return std::min(a.size(), b.size()); }

}  // namespace

// Background column abundances as functions of the pressure ratio P from
// Gueymard's SMARTS2 model (1995), plus the pollution columns Apol_*.
// Cross-sections with a linear temperature coefficient are taken at the
// ambient temperature (NO2, NO3, CH2O) or at the fixed offsets of their
// reference data (HNO3 -63.8 K, SO2 +34.1 K, ClNO -66 K, quadratic).
void TraceGasesAbsorption(Beam beam_type, records::Vmet& vmet, const records::AtmosphericData& atmData,
                          double elv) {
    const double p = vmet.PressureRatio;
    const double t = vmet.TemperatureRatio;
    const double tk = vmet.TemperatureKelvin;
    const double l = vmet.Loschmidt_constant;

    const double abu_hno3 = ((3.6739 * 1e-4) * std::pow(p, 0.13568)) / std::pow(t, 0.0714) + vmet.Apol_hno3;
    const double abu_hno2 = vmet.Apol_hno2 + 1e-4;
    const double abu_no = 1e-4 * std::min(0.74039 + 2.4154 * p, 57.314 * p) + vmet.Apol_no;
    const double abu_no2 = 1e-4 * std::min(1.864 + 0.20314 * p, 41.693 * p) + vmet.Apol_no2 + 1.5 * 1e-4;
    const double abu_no3 = vmet.Apol_no3 + 1e-5;
    const double abu_so2 =
        ((1.114 * 1e-5) * std::pow(p, 0.81319)) *
            std::exp((0.81356 + 3.0448 * std::pow(p, 2.0)) - 1.5652 * std::pow(p, 3.0)) +
        vmet.Apol_so2;
    const double abu_ch2o = 3 * 1e-4 + vmet.Apol_ch2o;
    const double x = std::log10(p);
    const double abu_nh3 = std::exp(-8.6472 + 2.239 * x - 2.3822 * std::pow(x, 2.0) - 1.4408 * std::pow(x, 3.0) -
                                    0.46322 * std::pow(x, 4.0));
    const double abu_clno = 1.2 * 1e-4;
    const double abu_bro = 2.5 * 1e-6;

    const auto m = [&](Constituent c) { return beamAirmass(beam_type, c, elv, vmet.Product_type); };
    const double m_hno3 = m(Constituent::HNO3), m_hno2 = m(Constituent::HNO2), m_no = m(Constituent::NO),
                 m_no2 = m(Constituent::NO2), m_no3 = m(Constituent::NO3), m_ch2o = m(Constituent::CH2O),
                 m_nh3 = m(Constituent::NH3), m_clno = m(Constituent::ClNO), m_bro = m(Constituent::BrO);
    // One SO2 profile for both bands.
    const double m_so2u = m(Constituent::SO2), m_so2i = m_so2u;

    const std::size_t n = vmet.N > 0 ? static_cast<std::size_t>(vmet.N) : 0;
    numeric::Vector& trans = vmet.Trace_gases_transmission;
    numeric::Vector& depth = vmet.Trace_gases_optical_depth;
    trans.assign(n, 1.0);
    depth.assign(n, 0.0);

    // Temperature terms, once per call.
    const double dt_no2 = tk - 220;
    const double dt_no3 = tk - 230;
    const double dt_ch2o = tk - 317;
    const double clno_dt2 = 4356;  // (-66)^2

    // Every product is evaluated left to right as written. The transmittance
    // product is taken in the order of the calls below.
    {
        const numeric::Vector& k1 = rowOrEmpty(atmData.Abs_hno3, 1);
        const numeric::Vector& k2 = rowOrEmpty(atmData.Abs_hno3, 2);
        gas_band::addGas(trans, depth, kHno3, shortest(k1, k2), [&](std::size_t j) {
            const double sigma = ((k1[j] * 0.1) * std::exp((1e-3 * k2[j]) * (-63.8))) * l;
            return ((1e-19 * sigma) * abu_hno3) * m_hno3;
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
            return (((k2[j] * 34.1 + k1[j]) * l) * abu_so2) * m_so2u;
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
            const double correction = (k2[j] * (-66) + 1) + clno_dt2 * k3[j];
            return (((correction * k1[j]) * l) * abu_clno) * m_clno;
        });
    }
    {
        const numeric::Vector& k1 = rowOrEmpty(atmData.Abs_bro, 1);
        gas_band::addGas(trans, depth, kBro, k1.size(), [&](std::size_t j) { return ((k1[j] * l) * abu_bro) * m_bro; });
    }
}

}  // namespace atmosphere
