// The simulator's light from elsewhere than its single Angstrom law: two
// aerosol modes that add in optical depth, and a given spectrum integrated
// over each channel's band as the forward model integrates its own light.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "closure_cases.h"
#include "forward_model/row_start.h"
#include "forward_simulation.h"
#include "raw_input/raw_validation.h"
#include "spectrum_file.h"
#include "support/demo_reference_tables.h"
#include "support/scratch_folder.h"
#include "truth_file.h"

namespace {

using closure::kSite;

// Base row for the tests below. Each test copies it and changes only the field under study. The
// fine and coarse modes keep their defaults, so the light here comes from the single law, 0.2 at
// 500 nm with exponent 1.3.
varometsim::Truth noonTruth() {
    varometsim::Truth t;
    t.timestamp = records::DateTime::FromFields(2021, 6, 15, 12, 0, 0);
    t.timezone = -7;
    t.pressure = 83.2;
    t.temperature = 20;
    t.aod500 = 0.2;
    t.angstrom = 1.3;
    t.ozone = 320;
    t.water = 1.4;
    return t;
}

// Unwraps a simulated row. The error text after << is evaluated only when the expectation fails,
// so reading the Error alternative there is valid. After such a failure the last std::get throws,
// which ends the test instead of letting it go on with an empty row.
varometsim::SimulatedRow simulated(const std::variant<varometsim::SimulatedRow, records::Error>& result) {
    EXPECT_TRUE(std::holds_alternative<varometsim::SimulatedRow>(result)) << std::get<records::Error>(result).text;
    return std::get<varometsim::SimulatedRow>(result);
}

// Modes of the law's own exponent that share its optical depth give its
// light (each band's optical depth is the same sum); a coarse mode of
// exponent 0 adds a grey optical depth, so every channel loses the same
// fraction exp(-m * tau) up to the band's own variation.
TEST(AerosolModes, AddInOpticalDepth) {
    for (const auto& cal : {closure::directCalibration(), closure::globalCalibration()}) {
        // The context is a named local because context.row is used by several simulations of this
        // calibration.
        const testsupport::DemoRowContext context(cal, kSite);
        const auto law = simulated(varometsim::SimulateRow(noonTruth(), context.row));
        auto split = noonTruth();
        // The law is switched off, so the modes carry all the aerosol: 0.15 + 0.05 = 0.2, the
        // law's own optical depth, at the same exponent 1.3.
        split.aod500 = 0;
        split.fine = {0.15, 1.3, 0};
        split.coarse = {0.05, 1.3, 0};
        EXPECT_DOUBLE_EQ(split.TotalAod500(), 0.2);
        const auto modes = simulated(varometsim::SimulateRow(split, context.row));
        ASSERT_EQ(modes.currents.size(), law.currents.size());
        for (std::size_t k = 0; k < law.currents.size(); ++k) {
            EXPECT_NEAR(modes.currents[k] / law.currents[k], 1, 1e-9) << cal.SerialNumber << " channel " << k;
        }
        // Serials from 1000 up are global instruments. Their light holds diffuse sky as well as
        // the beam, so the plain exp(-m * tau) loss checked below holds for the direct instrument
        // only.
        if (cal.SerialNumber >= 1000) continue;
        auto dusty = noonTruth();
        // Here the law keeps its 0.2 and the coarse mode comes on top, so the ratio to the law's
        // currents leaves the coarse mode's transmission alone.
        dusty.coarse = {0.3, 0, 0};
        const auto dust = simulated(varometsim::SimulateRow(dusty, context.row));
        // Plane-parallel air mass. At an elevation of 70 degrees, for example, it is 1.064, and a
        // grey 0.3 would leave exp(-0.319) = 0.727 of the current.
        const double airMass = 1 / std::sin(law.elevation * M_PI / 180);
        for (std::size_t k = 0; k < law.currents.size(); ++k) {
            EXPECT_NEAR(dust.currents[k] / law.currents[k], std::exp(-airMass * 0.3), 2e-3) << "channel " << k;
        }
    }
}

TEST(AerosolModes, CurvatureBendsAboutFiveHundredNanometres) {
    // Eck et al. (1999): ln tau = ln tau500 - alpha x + curvature x^2, x = ln(lambda / 500 nm).
    const varometsim::AerosolMode smoke{0.5, 1.8, -0.4};
    // At 500 nm x is 0, so both exponent terms vanish and the mode's own optical depth must come
    // back exactly.
    EXPECT_EQ(varometsim::ModeOpticalDepth(smoke, 500), 0.5);
    const double x = std::log(2.0);
    // With x = 0.693 the exponent is -1.248 - 0.192 = -1.440, which gives 0.1185. Without
    // curvature it would be 0.1436.
    EXPECT_NEAR(varometsim::ModeOpticalDepth(smoke, 1000), 0.5 * std::exp(-1.8 * x - 0.4 * x * x), 1e-15);
    // x squared is positive on both sides of 500 nm, so a negative curvature lowers the optical
    // depth at 1000 nm and at 340 nm alike. A term linear in x would raise one of them.
    EXPECT_LT(varometsim::ModeOpticalDepth(smoke, 1000), varometsim::ModeOpticalDepth({0.5, 1.8, 0}, 1000));
    EXPECT_LT(varometsim::ModeOpticalDepth(smoke, 340), varometsim::ModeOpticalDepth({0.5, 1.8, 0}, 340));
}

TEST(TruthFile, ModesInTheirColumns) {
    testsupport::ScratchFolder scratch;
    // One header line, then a row of ten fields without its line end. Each case's tail adds fields
    // to that row, so a tail of one makes 11 and a tail of five makes 15, both refused.
    const std::string head = "h\n2021-06-15 12:00:00,-7,83.2,20,0.02,1.5,300,1.5,1,0";
    struct Case {
        std::string tail;
        varometsim::AerosolMode fine, coarse;
        const char* error;  // nullptr: read
    };
    // The tail's order is AOD and exponent of the fine mode, the same two of the coarse mode, then
    // both curvatures together at the end. A mode whose columns are absent reads as all zeros, as
    // does a curvature left out.
    const Case cases[] = {
        {"", {}, {}, nullptr},
        {",0.1,1.6", {0.1, 1.6, 0}, {}, nullptr},
        {",0.1,1.6,0.4,0.1", {0.1, 1.6, 0}, {0.4, 0.1, 0}, nullptr},
        {",0.1,1.6,0.4,0.1,-0.3,0.05", {0.1, 1.6, -0.3}, {0.4, 0.1, 0.05}, nullptr},
        {",0.1", {}, {}, "line 2: expected 8, 9, 10, 12, 14 or 16 fields, found 11"},
        {",0.1,1.6,0.4,0.1,-0.3", {}, {}, "line 2: expected 8, 9, 10, 12, 14 or 16 fields, found 15"},
        {",0.1,1.6,-0.4,0.1", {}, {}, "line 2: a mode's AOD at 500 nm is not a finite number of 0 or more"},
    };
    for (const auto& c : cases) {
        const auto path = scratch.Write("truth.csv", head + c.tail + "\n");
        const auto read = varometsim::ReadTruthFile(path);
        if (c.error) {
            ASSERT_TRUE(std::holds_alternative<records::Error>(read)) << c.tail;
            EXPECT_NE(std::get<records::Error>(read).text.find(path.string() + " " + c.error), std::string::npos)
                << std::get<records::Error>(read).text;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<std::vector<varometsim::Truth>>(read)) << std::get<records::Error>(read).text;
        const auto& t = std::get<std::vector<varometsim::Truth>>(read).at(0);
        // The law's column stays apart from the modes: their optical depths are not added into
        // aod500.
        EXPECT_EQ(t.aod500, 0.02);
        for (const auto& [got, want] : {std::pair{t.fine, c.fine}, std::pair{t.coarse, c.coarse}}) {
            EXPECT_EQ(got.aod500, want.aod500) << c.tail;
            EXPECT_EQ(got.alpha, want.alpha) << c.tail;
            EXPECT_EQ(got.curvature, want.curvature) << c.tail;
        }
    }
}

// The model's own light, written at 1 AU on a half-nanometre grid, gives the
// model's currents back: the spectrum is scaled to the row's distance and
// summed over each band as the forward model sums.
TEST(GivenSpectrum, TheModelsOwnLightGivesItsCurrents) {
    testsupport::ScratchFolder scratch;
    for (const auto& cal : {closure::directCalibration(), closure::globalCalibration()}) {
        const testsupport::DemoRowContext context(cal, kSite);
        const auto model = simulated(varometsim::SimulateRow(noonTruth(), context.row));
        const bool global = cal.SerialNumber >= 1000;
        const auto kind = global ? records::InstrumentKind::Global : records::InstrumentKind::Direct;
        const auto& light = global ? model.globalSpectrum : model.spectrum;
        // One sample per nanometre from 280 to 4000 nm, both ends included. The wavelengths
        // written below rely on index i standing for 280 + i.
        ASSERT_EQ(light.size(), 3721u);
        // The distance is taken from the processing's own row start on the simulated raw row, so
        // the scaling below undoes the same distance that the simulation applied.
        const double r = forward_model::StartRow(raw_input::CheckRawRow(model.raw, kind), context.row)
                             .geometry.earthSunDistanceAu;
        ASSERT_GT(std::abs(r - 1), 0.01);  // June: the distance matters
        // An unrelated column of ones comes first and the wavelength second, so the reader has to
        // find its columns by header name. Reading by position would take the wrong numbers.
        std::string text = std::string("Other (W m-2 nm-1),Wavelength (nm),") +
                           (global ? varometsim::kGlobalHorizontalColumn : varometsim::kDirectNormalColumn) + "\n";
        for (std::size_t i = 0; i < light.size(); ++i) {
            const double nm = 280 + static_cast<double>(i);
            // Multiplying by r squared moves the row's light to 1 AU, and the simulation divides
            // it out again. Seventeen significant digits bring a double back unchanged from text.
            text += fmt::format("1,{},{:.17g}\n", nm, light[i] * (r * r));
            // The zeros between the whole nanometres must not count: interpolation at a whole
            // nanometre returns the sample written there. A sum or mean over the file's own points
            // would take them in and lose about half the light.
            if (i + 1 < light.size()) text += fmt::format("1,{},{:.17g}\n", nm + 0.5, 0.0);
        }
        const auto path = scratch.Write("spectrum.csv", text);
        auto read = varometsim::ReadSpectrumFile(path, kind);
        ASSERT_TRUE(std::holds_alternative<varometsim::GivenSpectrum>(read)) << std::get<records::Error>(read).text;
        auto truth = noonTruth();
        // An optical depth this large would dim the light strongly, so the currents below could
        // not agree if the truth's aerosol were applied to a given spectrum.
        truth.aod500 = 3;  // not read
        const auto given = simulated(
            varometsim::SimulateRowFromSpectrum(truth, context.row, std::get<varometsim::GivenSpectrum>(read)));
        ASSERT_EQ(given.currents.size(), model.currents.size());
        for (std::size_t k = 0; k < model.currents.size(); ++k) {
            EXPECT_NEAR(given.currents[k] / model.currents[k], 1, 1e-12) << cal.SerialNumber << " channel " << k;
        }
        const double broadband = global ? given.globalBroadband : given.broadband;
        EXPECT_NEAR(broadband / (global ? model.globalBroadband : model.broadband), 1, 1e-12);
    }
}

// What the file must hold, each refusal naming the file and the line.
TEST(GivenSpectrum, FaultsAreNamed) {
    testsupport::ScratchFolder scratch;
    const std::string header = "Wavelength (nm),Direct normal (W m-2 nm-1)\n";
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"Wavelength (nm),Global horizontal (W m-2 nm-1)\n300,1\n400,1\n",
         "line 1: the header has no column \"Direct normal (W m-2 nm-1)\""},
        {"wavelength,Direct normal (W m-2 nm-1)\n300,1\n400,1\n", "line 1: the header has no column \"Wavelength (nm)\""},
        {header + "300,1\n300,1\n", "line 3: the wavelength does not rise"},
        {header + "300,1\n\n400,-1\n", "line 4: the irradiance is not a finite number of 0 or more"},
        {header + "300,1\n400,nan\n", "line 3: the irradiance is not a finite number of 0 or more"},
        {header + "300,1\n4e2x,1\n", "line 3: the wavelength is not a finite number"},
        {header + "300\n", "line 2: expected at least 2 fields"},
        {header + "300,1\n", ": fewer than two spectrum rows"},
    };
    for (const auto& c : cases) {
        const auto path = scratch.Write("spectrum.csv", c.text);
        const auto read = varometsim::ReadSpectrumFile(path, records::InstrumentKind::Direct);
        ASSERT_TRUE(std::holds_alternative<records::Error>(read)) << c.text;
        // The message must begin with the path, hence position 0. A fault in a line follows after
        // a space, while one of the whole file has its colon directly after the path.
        EXPECT_EQ(std::get<records::Error>(read).text.find(path.string() + (c.error[0] == ':' ? "" : " ") + c.error), 0u)
            << std::get<records::Error>(read).text;
    }

    // A spectrum that stops inside a channel's band is refused at the first
    // sunlit row, naming the channel.
    const auto path = scratch.Write("short.csv", header + "280,1\n900,1\n");
    // Reading succeeds because the file alone does not tell which bands are needed. Coverage is
    // checked in the simulation, where the calibration's channels are known; here the file ends at
    // 900 nm, 1 nm short of the band's edge.
    const auto read = varometsim::ReadSpectrumFile(path, records::InstrumentKind::Direct);
    ASSERT_TRUE(std::holds_alternative<varometsim::GivenSpectrum>(read));
    const testsupport::DemoRowContext context(closure::directCalibration(), kSite);
    const auto row = varometsim::SimulateRowFromSpectrum(noonTruth(), context.row, std::get<varometsim::GivenSpectrum>(read));
    ASSERT_TRUE(std::holds_alternative<records::Error>(row));
    EXPECT_NE(std::get<records::Error>(row).text.find(path.string() + " covers 280-900 nm; the band of the 880 nm channel reaches 901 nm"),
              std::string::npos)
        << std::get<records::Error>(row).text;
}

TEST(GivenSpectrum, ResampledLinearlyOntoTheGrid) {
    // Index 0 of the grid is 280 nm. It lies 0.5 nm into a segment 1.75 nm long that rises from 0
    // to 7, so it gets 2, and 281 nm gets 6.
    const auto grid = varometsim::ResampleToGrid({279.5, 281.25, 290}, {0, 7, 7});
    EXPECT_EQ(grid[0], 0.5 / 1.75 * 7);
    EXPECT_EQ(grid[1], 1.5 / 1.75 * 7);
    EXPECT_EQ(grid[2], 7);
    // 290 nm is the last given point and still counts. From 291 nm on the grid holds 0, as values
    // are not extrapolated.
    EXPECT_EQ(grid[10], 7);
    EXPECT_EQ(grid[11], 0);
}

}  // namespace
