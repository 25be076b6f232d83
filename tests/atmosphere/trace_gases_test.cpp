/*
 * Checks the summed absorption of the trace gases against hand-evaluated abundances and
 * cross-sections. Most tests blank out all tables but one, so that the total depth at a wavelength
 * belongs to a single gas; the others pick wavelengths where few bands overlap. The step takes
 * pressure, temperature and pollution columns from the record and writes one total depth and
 * transmission per nm. Unlike the Rayleigh depth, this depth already contains the air mass, which
 * is why the formula checks run at elevation 90, where that factor is 1.
 */
#include "atmosphere/trace_gases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "atmosphere/airmass.h"
#include "records/vmet.h"
#include "support/synthetic_tables.h"

namespace {

using testsupport::GasTable;

constexpr double kL = 1e19 * 2.6867775;

// Both temperature fields come from the same Celsius value and must stay consistent: 20 degC gives
// 293.15 K and a ratio of about 1.073. The results are left untouched, so the step has to size its
// own output arrays.
records::Vmet stateAt(double pressure_ratio, double celsius, records::InstrumentKind kind = records::InstrumentKind::Direct) {
    records::Vmet v;
    v.setup.Product_type = kind;
    v.setup.N = 3721;
    v.inputs.PressureRatio = pressure_ratio;
    v.inputs.TemperatureKelvin = celsius + 273.15;
    v.inputs.TemperatureRatio = (celsius + 273.15) / 273.15;
    v.setup.Loschmidt_constant = kL;
    return v;
}

// Index of a wavelength on the 1 nm grid. It needs nm >= 280, as a negative difference would wrap
// to a huge index.
std::size_t at(int nm) { return static_cast<std::size_t>(nm - 280); }

// Tables where only the gas set up by `only` absorbs.
records::AtmosphericData onlyGas(const std::function<void(records::AtmosphericData&)>& only) {
    // Coefficients of 0 silence every gas; the callback then replaces the one table under test.
    auto d = testsupport::SyntheticAtmosphericData(0);
    only(d);
    return d;
}

TEST(TraceGasesAbsorption, FollowsEachGasFormula) {
    // P = 1, 20 degC, zenith: abundances evaluated by hand from the
    // background formulas (pollution columns 0).
    const double t_k = 293.15;
    struct Case {
        const char* gas;
        int nm;
        std::function<void(records::AtmosphericData&)> tables;
        double depth;
    };
    // GasTable takes the first grid index, the number of entries and the coefficients: (2365, 101)
    // covers 2645 to 2745 nm. Each nm must lie inside its gas's band. For NO2 the cross-section is
    // 2e-19 + 73.15 * 1e-22 = 2.07315e-19, which times kL and the abundance 0.000356714 gives a
    // depth of about 0.00199.
    const Case cases[] = {
        {"HNO3", 300, [](auto& d) { d.Abs_hno3 = GasTable(0, 71, {2e-20, 3}); },
         1e-19 * (2e-20 * 0.1 * std::exp(1e-3 * 3 * -63.8) * kL) * 0.00036554105280563366},
        {"HNO2", 350, [](auto& d) { d.Abs_hno2 = GasTable(20, 98, {3e-19}); }, 3e-19 * 1e-4 * kL},
        {"NO", 2700, [](auto& d) { d.Abs_no = GasTable(2365, 101, {0.5}); }, 0.5 * 0.000315579},
        {"NO2", 500, [](auto& d) { d.Abs_no2 = GasTable(0, 647, {2e-19, 1e-22}); },
         ((t_k - 220) * 1e-22 + 2e-19) * kL * 0.00035671400000000005},
        {"NO3", 600, [](auto& d) { d.Abs_no3 = GasTable(120, 304, {2e-19, 1e-22}); },
         ((t_k - 230) * 1e-22 + 2e-19) * kL * 1e-5},
        {"SO2 UV", 300, [](auto& d) { d.Abs_so2u = GasTable(0, 141, {2e-19, 1e-21}); },
         (1e-21 * 34.1 + 2e-19) * kL * 0.00011035497709546905},
        {"SO2 IR", 3960, [](auto& d) { d.Abs_so2i = GasTable(3675, 46, {40}); }, 40 * 0.00011035497709546905},
        {"CH2O", 320, [](auto& d) { d.Abs_ch2o = GasTable(0, 121, {2e-20, 1e-23}); },
         ((t_k - 317) * 1e-23 + 2e-20) * kL * 3e-4},
        {"NH3", 3000, [](auto& d) { d.Abs_nh3 = GasTable(1620, 2101, {10}); }, 10 * 0.00017561789047092427},
        {"ClNO", 400, [](auto& d) { d.Abs_clno = GasTable(0, 153, {2e-19, 1e-3, 1e-6}); },
         ((1e-3 * -66 + 1) + 4356 * 1e-6) * 2e-19 * kL * 1.2e-4},
        {"BrO", 340, [](auto& d) { d.Abs_bro = GasTable(16, 89, {5e-18}); }, 5e-18 * kL * 2.5e-6},
    };
    for (const auto& c : cases) {
        const auto tables = onlyGas(c.tables);
        auto v = stateAt(1, 20);
        atmosphere::TraceGasesAbsorption(atmosphere::Beam::Direct, v.setup, v.inputs, tables, 90, v.results);
        // The tolerance is relative because the depths differ by many orders of magnitude: HNO3
        // comes to about 1.6e-24, which a fixed tolerance would accept even if it were 0.
        EXPECT_NEAR(v.results.Trace_gases_optical_depth[at(c.nm)], c.depth, c.depth * 1e-12) << c.gas;
        EXPECT_NEAR(v.results.Trace_gases_transmission[at(c.nm)], std::exp(-c.depth), 1e-14) << c.gas;
    }
}

TEST(TraceGasesAbsorption, NitricOxideSwitchesToThePressureProportionalColumnAtLowPressure) {
    const auto tables = onlyGas([](auto& d) { d.Abs_no = GasTable(2365, 101, {0.5}); });
    auto v = stateAt(0.01, 20);
    atmosphere::TraceGasesAbsorption(atmosphere::Beam::Direct, v.setup, v.inputs, tables, 90, v.results);
    // The column here is 57.314e-4 * 0.01 = 5.7314e-5, so the depth is about 2.87e-5. At P = 1 the
    // other formula applies, with a column of 0.000315579.
    EXPECT_NEAR(v.results.Trace_gases_optical_depth[at(2700)], 0.5 * 1e-4 * 57.314 * 0.01, 1e-18);
}

TEST(TraceGasesAbsorption, OnlyNitrogenOxidesAndFormaldehydeFollowTheAmbientTemperature) {
    auto tables = testsupport::SyntheticAtmosphericData(1e-20);
    // Row 1 holds the base cross-section and row 2 the temperature coefficient. With 1e-23 in row
    // 2, NO2 gains 43.15e-23 at -10 degC and 83.15e-23 at 30 degC on top of 1e-20, enough for the
    // comparison at 650 nm to see.
    for (auto* t : {&tables.Abs_hno3, &tables.Abs_no2, &tables.Abs_no3, &tables.Abs_so2u, &tables.Abs_ch2o,
                    &tables.Abs_clno}) {
        (*t)[2].assign((*t)[2].size(), 1e-23);
    }
    auto cold = stateAt(1, -10);
    auto warm = stateAt(1, 30);
    atmosphere::TraceGasesAbsorption(atmosphere::Beam::Direct, cold.setup, cold.inputs, tables, 90, cold.results);
    atmosphere::TraceGasesAbsorption(atmosphere::Beam::Direct, warm.setup, warm.inputs, tables, 90, warm.results);
    // 650 nm: NO2 and NO3 only, both at the ambient temperature.
    EXPECT_GT(warm.results.Trace_gases_optical_depth[at(650)], cold.results.Trace_gases_optical_depth[at(650)]);
    // 2700 nm: NO and NH3; 3960 nm: SO2 (infrared) and NH3: no temperature term.
    EXPECT_EQ(warm.results.Trace_gases_optical_depth[at(2700)], cold.results.Trace_gases_optical_depth[at(2700)]);
    EXPECT_EQ(warm.results.Trace_gases_optical_depth[at(3960)], cold.results.Trace_gases_optical_depth[at(3960)]);
}

TEST(TraceGasesAbsorption, BandCoverage) {
    // With every coefficient 1, the depth of an infrared gas equals its abundance, so the sums
    // below tell which gases are active.
    const auto tables = testsupport::SyntheticAtmosphericData(1);
    auto v = stateAt(1, 20);
    atmosphere::TraceGasesAbsorption(atmosphere::Beam::Direct, v.setup, v.inputs, tables, 90, v.results);
    const double nh3 = 0.00017561789047092427;
    const double no = 0.000315579;
    const double so2 = 0.00011035497709546905;
    // The wavelengths sit on the band edges: NO ends at 2745 nm, infrared SO2 starts at 3955 nm
    // and NH3 at 1900 nm. A band shifted by one element would fail one of these checks.
    EXPECT_NEAR(v.results.Trace_gases_optical_depth[at(2746)], nh3, 1e-17);
    EXPECT_NEAR(v.results.Trace_gases_optical_depth[at(3954)], nh3, 1e-17);
    EXPECT_NEAR(v.results.Trace_gases_optical_depth[at(2700)], no + nh3, 1e-17);
    EXPECT_NEAR(v.results.Trace_gases_optical_depth[at(3955)], nh3 + so2, 1e-17);
    EXPECT_EQ(v.results.Trace_gases_optical_depth[at(1000)], 0);
    EXPECT_EQ(v.results.Trace_gases_transmission[at(1000)], 1);
    EXPECT_NEAR(v.results.Trace_gases_optical_depth[at(1900)], nh3, 1e-17);
    EXPECT_EQ(v.results.Trace_gases_optical_depth[at(1899)], 0);
}

TEST(TraceGasesAbsorption, DirectUsesEachGasAirmassDiffuseTheFixedOne) {
    const auto tables = onlyGas([](auto& d) { d.Abs_no2 = GasTable(0, 647, {2e-19, 0}); });
    auto zenith = stateAt(1, 20);
    auto direct = stateAt(1, 20);
    auto diffuse_low = stateAt(1, 20, records::InstrumentKind::Global);
    auto diffuse_high = stateAt(1, 20, records::InstrumentKind::Global);
    atmosphere::TraceGasesAbsorption(atmosphere::Beam::Direct, zenith.setup, zenith.inputs, tables, 90, zenith.results);
    atmosphere::TraceGasesAbsorption(atmosphere::Beam::Direct, direct.setup, direct.inputs, tables, 10, direct.results);
    atmosphere::TraceGasesAbsorption(atmosphere::Beam::Diffuse, diffuse_low.setup, diffuse_low.inputs, tables, 2,
                                     diffuse_low.results);
    atmosphere::TraceGasesAbsorption(atmosphere::Beam::Diffuse, diffuse_high.setup, diffuse_high.inputs, tables, 80,
                                     diffuse_high.results);
    // The depth at elevation 90 serves as the vertical one. Direct light multiplies it by the air
    // mass of NO2 at the given elevation, diffuse light by 1.732 whatever the elevation, so the
    // runs at 2 and 80 degrees must agree in the whole spectrum.
    const double tau = zenith.results.Trace_gases_optical_depth[at(500)];
    EXPECT_EQ(direct.results.Trace_gases_optical_depth[at(500)],
              tau * atmosphere::calculateAirmass(atmosphere::Constituent::NO2, 10, records::InstrumentKind::Direct));
    EXPECT_EQ(diffuse_low.results.Trace_gases_optical_depth[at(500)], tau * 1.732);
    EXPECT_EQ(diffuse_low.results.Trace_gases_optical_depth, diffuse_high.results.Trace_gases_optical_depth);
    EXPECT_EQ(diffuse_low.results.Trace_gases_transmission, diffuse_high.results.Trace_gases_transmission);
}

TEST(TraceGasesAbsorption, PollutionColumnsAddToTheBackground) {
    const auto tables = onlyGas([](auto& d) { d.Abs_hno2 = GasTable(20, 98, {3e-19}); });
    auto v = stateAt(1, 20);
    // Equals the background column of HNO2, so the total doubles to 2e-4 and the depth to about
    // 1.61e-3.
    v.setup.Apol_hno2 = 1e-4;
    atmosphere::TraceGasesAbsorption(atmosphere::Beam::Direct, v.setup, v.inputs, tables, 90, v.results);
    EXPECT_NEAR(v.results.Trace_gases_optical_depth[at(350)], 3e-19 * 2e-4 * kL, 1e-15);
}

// Short tables are refused when the reference data are loaded; the step
// itself still never reads past one.
TEST(TraceGasesAbsorption, ShortTablesAreNeverReadPast) {
    auto tables = testsupport::SyntheticAtmosphericData(1e-20);
    // Rows 0 to 2 remain, while the ClNO formula also uses a quadratic coefficient from row 3.
    // Only completion and the full output length are checked, not the depth.
    tables.Abs_clno.resize(3);  // no row 3
    auto v = stateAt(1, 20);
    atmosphere::TraceGasesAbsorption(atmosphere::Beam::Direct, v.setup, v.inputs, tables, 90, v.results);
    EXPECT_EQ(v.results.Trace_gases_optical_depth.size(), 3721u);
}

}  // namespace
