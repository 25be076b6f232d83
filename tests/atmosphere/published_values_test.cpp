// The air-mass, Rayleigh, ozone and mixed-gas steps against the printed
// output of the peer model whose parametrisations they follow: SMARTS 2.9.5
// (C. A. Gueymard, Solar Energy 71 (2001) 325-346; FSEC-PF-270-95), the
// example runs distributed with it, "Examples/Example N-.../smarts295.out.txt"
// (relative optical masses, total column abundances) and
// "Examples/Example 7-Phoenix_summer_UV/smarts295.ext.txt" (spectral
// transmittances), together with its published ozone cross-sections
// "Gases/Abs_O3UV.dat".
//
// Tolerances are half a unit of the last printed digit, plus what the printed
// inputs' own rounding can move the result (named at each table).

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

#include "atmosphere/airmass.h"
#include "atmosphere/mixed_gases.h"
#include "atmosphere/ozone.h"
#include "atmosphere/rayleigh.h"
#include "numeric/array.h"
#include "numeric/math.h"
#include "records/vmet.h"
#include "support/synthetic_tables.h"

namespace {

using atmosphere::calculateAirmass;
using C = atmosphere::Constituent;
using records::InstrumentKind;

constexpr double kLoschmidt = 2.6867775e19;  // cm-3 at 0 degC and 1 atm, as SMARTS 2.9.5 has it

// The two runs of SMARTS Example 7 (Phoenix, 974 mb, MLS atmosphere): their
// printed apparent zenith angles (deg).
constexpr double kExample7FirstZenith = 12.043;
constexpr double kExample7SecondZenith = 19.643;
constexpr double kExample7PressureRatio = 974.0 / 1013.25;

// m changes by m^2 sin Z dZ (Z in radians) when Z does: the effect of a
// printed zenith angle's rounding (half of 0.001 deg) on an air mass.
double zenithRoundingOfAirmass(double m, double zenith_deg) {
    return m * m * std::sin(zenith_deg * numeric::Pi / 180) * (0.0005 * numeric::Pi / 180);
}

TEST(PublishedValues, AirMassesMatchTheSmartsExamples) {
    // "RELATIVE OPTICAL MASSES" of the SMARTS 2.9.5 example runs (F6.3), at
    // the printed apparent zenith angle: Rayleigh, water vapour, ozone, NO2,
    // aerosols. Tolerance: 0.0005 plus the zenith angle's rounding.
    struct Case {
        const char* run;
        double zenith, rayleigh, water, ozone, no2, aerosols;
    };
    const Case cases[] = {
        {"Example 7, run 1", 12.043, 1.022, 1.022, 1.022, 1.022, 1.022},
        {"Example 7, run 2", 19.643, 1.061, 1.062, 1.061, 1.062, 1.062},
        {"Example 9, run 3", 31.160, 1.168, 1.169, 1.168, 1.168, 1.168},
        {"Example 3, run 2", 33.593, 1.200, 1.200, 1.199, 1.200, 1.200},
        {"Examples 1, 3, 5", 48.236, 1.500, 1.501, 1.498, 1.500, 1.501},
        {"Example 9, run 2", 54.180, 1.706, 1.708, 1.703, 1.705, 1.708},
        {"Example 9, run 1", 67.510, 2.601, 2.612, 2.580, 2.585, 2.610},
    };
    for (const auto& c : cases) {
        const struct {
            C constituent;
            double printed;
        } masses[] = {{C::Rayleigh, c.rayleigh}, {C::H2O, c.water}, {C::O3, c.ozone}, {C::NO2, c.no2},
                      {C::Aerosols, c.aerosols}};
        for (const auto& m : masses) {
            const double tolerance = 0.0005 + zenithRoundingOfAirmass(m.printed, c.zenith);
            EXPECT_NEAR(calculateAirmass(m.constituent, 90 - c.zenith, InstrumentKind::Direct), m.printed, tolerance)
                << c.run << ", constituent " << static_cast<int>(m.constituent);
        }
    }
}

records::Vmet gridRecord(double pressure_ratio) {
    records::Vmet v;
    v.setup.Product_type = InstrumentKind::Direct;
    v.setup.N = 3721;
    v.results.Wavelength_array = numeric::Array(280, 4000, 1);
    v.inputs.PressureRatio = pressure_ratio;
    return v;
}

TEST(PublishedValues, RayleighTransmittanceMatchesSmartsExample7) {
    // "RayleighScat_trnsmittnce" of Example 7 at 974 mb (exact input), both
    // runs; printed as .dddd: tolerance 0.00005 plus the zenith angle's
    // rounding (below 1e-6 here).
    struct Case {
        int nm;
        double first_run, second_run;
    };
    const Case cases[] = {
        {280, 0.1993, 0.1873}, {290, 0.2506, 0.2376}, {300, 0.3027, 0.2891}, {310, 0.3542, 0.3404},
        {320, 0.4042, 0.3904}, {330, 0.4517, 0.4382}, {340, 0.4965, 0.4833}, {350, 0.5382, 0.5256},
        {360, 0.5768, 0.5648},
    };
    auto first = gridRecord(kExample7PressureRatio);
    auto second = gridRecord(kExample7PressureRatio);
    atmosphere::RayleighScattering(first.results.Wavelength_array, first.inputs.PressureRatio,
                                   90 - kExample7FirstZenith, first.setup.Product_type, first.results);
    atmosphere::RayleighScattering(second.results.Wavelength_array, second.inputs.PressureRatio,
                                   90 - kExample7SecondZenith, second.setup.Product_type, second.results);
    for (const auto& c : cases) {
        const auto i = static_cast<std::size_t>(c.nm - 280);
        EXPECT_NEAR(first.results.Rayleigh_transmission[i], c.first_run, 0.00005 + 1e-6) << c.nm << " nm, run 1";
        EXPECT_NEAR(second.results.Rayleigh_transmission[i], c.second_run, 0.00005 + 1e-6) << c.nm << " nm, run 2";
    }
}

TEST(PublishedValues, UltravioletOzoneTransmittanceMatchesSmartsExample7) {
    // The step fed with SMARTS's published cross-sections (Abs_O3UV.dat:
    // cross-section at 228 K in cm2, then the temperature coefficients a0, a1,
    // in the rows the step reads), against Example 7's printed
    // "Ozone_totl_transmittance". SMARTS 2.9.5 splits the column: the
    // stratospheric 0.3311 atm-cm at the effective ozone temperature 231.8 K
    // along the ozone air mass, and its "PRISTINE" tropospheric correction
    // (0.3304 - 0.3311 = -0.0007 atm-cm) at the ambient 292.6 K along its
    // pollution air mass 1 / sqrt(0.0001569 + 0.9998431 cos^2 Z). The step is
    // run for each part and the optical depths added.
    struct Case {
        int nm;
        double cross_section, a0, a1, first_run, second_run;
    };
    const Case cases[] = {
        {290, 1.33880e-18, 0.83424, 0.95661, 0.5173e-05, 0.3246e-05},
        {300, 3.53890e-19, 1.9439, 2.08, 0.4003e-01, 0.3539e-01},
        {310, 8.54460e-20, 1.128, 1.4958, 0.4584, 0.4449},
        {320, 2.59230e-20, 1.5615, 1.8568, 0.7895, 0.7824},
        {330, 3.32090e-21, 0.22873, 1.3258, 0.9698, 0.9687},
        {340, 1.28340e-21, 0.93933, 1.7754, 0.9883, 0.9878},
    };
    constexpr double kColumn = 0.3311, kCorrectedColumn = 0.3304, kTemperature = 231.8, kAmbient = 292.6;
    records::AtmosphericData atm;
    atm.Abs_o3u = numeric::Table(4, numeric::Vector(65, 0.0));  // 280 ... 344 nm
    for (const auto& c : cases) {
        const auto i = static_cast<std::size_t>(c.nm - 280);
        atm.Abs_o3u[1][i] = c.cross_section;
        atm.Abs_o3u[2][i] = c.a0;
        atm.Abs_o3u[3][i] = c.a1;
    }
    records::Vmet v;
    v.results.Wavelength_array = numeric::Array(280, 344, 1);
    v.setup.Loschmidt_constant = kLoschmidt;

    for (const double zenith : {kExample7FirstZenith, kExample7SecondZenith}) {
        const double m = calculateAirmass(C::O3, 90 - zenith, InstrumentKind::Direct);
        const double cos_z = std::cos(zenith * numeric::Pi / 180);
        const double m_troposphere = 1 / std::sqrt(0.0001569 + 0.9998431 * cos_z * cos_z);
        v.results.T_ozone = kTemperature;
        atmosphere::ozoneAbsorption(kColumn, m, v.setup, atm, v.results);
        const numeric::Vector stratosphere = v.results.Ozone_optical_depth;
        v.results.T_ozone = kAmbient;
        atmosphere::ozoneAbsorption(kCorrectedColumn - kColumn, m_troposphere, v.setup, atm, v.results);
        for (const auto& c : cases) {
            const auto i = static_cast<std::size_t>(c.nm - 280);
            const double printed = zenith == kExample7FirstZenith ? c.first_run : c.second_run;
            const double depth = stratosphere[i] + v.results.Ozone_optical_depth[i];
            // Compared as optical depths. Tolerance: the printed transmittance's
            // rounding (half a unit of its 4th digit, divided by the value), the
            // printed total column's (0.00005 atm-cm) and the temperature's
            // (0.05 K).
            const double unit = std::pow(10.0, std::floor(std::log10(printed)) - 3);
            const double g = 1 - kTemperature / 228;
            const double per_kelvin = std::abs(c.a0 / (c.a0 * g + 1) - c.a1 / (c.a1 * g + 1)) / 228;
            const double tolerance =
                0.5 * unit / printed + depth * (0.00005 / kCorrectedColumn + per_kelvin * 0.05) + 1e-9;
            EXPECT_NEAR(depth, -std::log(printed), tolerance) << c.nm << " nm, zenith " << zenith;
        }
    }
}

TEST(PublishedValues, OxygenAndCarbonDioxideColumnsMatchTheSmartsExamples) {
    // "Total column abundances (atm-cm)" of the SMARTS examples (.dddd E+nn),
    // CO2 at 370 ppmv. The other gases' printed columns come from the
    // reference atmospheres' profiles, not from the parametrisation the step
    // uses, and are not comparable. Read through the step at the zenith with
    // unit coefficients, O4 left out so that O2 absorbs alone at 800 nm.
    struct Case {
        const char* run;
        double pressure_mb, o2, co2;
    };
    const Case cases[] = {
        {"Example 1", 1013.25, 0.1678e6, 0.2970e3},
        {"Example 7", 974.0, 0.1613e6, 0.2855e3},
        {"Example 9", 820.0, 0.1358e6, 0.2404e3},
    };
    auto tables = testsupport::SyntheticAtmosphericData(1);
    tables.Abs_o4.resize(1);
    for (const auto& c : cases) {
        records::Vmet v;
        v.setup.Product_type = InstrumentKind::Direct;
        v.setup.N = 3721;
        v.inputs.PressureRatio = c.pressure_mb / 1013.25;
        v.inputs.TemperatureRatio = 1;
        v.setup.Co2_ppm = 370;
        v.setup.Loschmidt_constant = kLoschmidt;
        atmosphere::MixedGasesAbsorption(atmosphere::Beam::Direct, v.setup, v.inputs, tables, 90, v.results);
        // Half a unit of the 4th digit, and a relative 1e-6 for SMARTS's
        // single-precision arithmetic (Example 9's CO2 column, 240.34999 in
        // double precision, lies on the rounding boundary of 240.4).
        EXPECT_NEAR(v.results.Mixed_gases_optical_depth[800 - 280], c.o2, 0.00005e6 + 1e-6 * c.o2) << c.run;
        EXPECT_NEAR(v.results.Mixed_gases_optical_depth[1600 - 280], c.co2, 0.00005e3 + 1e-6 * c.co2) << c.run;
    }
}

}  // namespace
