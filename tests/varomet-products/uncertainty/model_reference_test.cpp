// The forward model with the demonstration tables against a published
// reference spectrum: ASTM G173-03 direct normal (computed with SMARTS 2.9.2
// for the U.S. Standard Atmosphere at sea level, 101.325 kPa, air mass 1.5
// (zenith 48.236 deg), a rural aerosol of AOD(500) 0.084, 1.4164 cm of water
// and 0.3438 atm-cm of ozone; its direct beam includes the circumsolar light
// within 2.9 deg). The simulator gives the direct instrument SN120 both lights
// at the same moment: the model's own under that atmosphere, and the
// reference spectrum (varomet-sim --spectrum); the retrieval then processes
// the reference's row.
//
// The test prints the comparison (docs/quality.md, "Validation beyond the
// twin") and asserts that the budget's model term (model_uncertainty.h)
// covers what it measures at 2 sigma: when the reference tables change,
// the measured differences change, and the term must follow them.
//
// The table is not part of the source tree (NREL publishes it; where to get
// it: tests/data/reference_spectra/SOURCES.md): the test reads the file that
// QUILLON_G173_TABLE names and is skipped when that is unset or unreadable.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "forward_model/channel_currents.h"
#include "forward_model/clear_sky.h"
#include "forward_simulation.h"
#include "instrument/instrument.h"
#include "raw_input/raw_validation.h"
#include "retrieval/row_processing.h"
#include "spectrum_file.h"
#include "support/demo_instruments.h"
#include "support/demo_reference_tables.h"
#include "support/scratch_folder.h"
#include "uncertainty/model_uncertainty.h"

namespace {

// The reference aerosol's Angstrom exponent. The standard names the aerosol
// model (Shettle and Fenn's rural, at the standard atmosphere's humidity),
// not its exponent; 1.1 is taken here for the model's single law (an
// assumption: the model's comparison moves by about 0.5 % at 420 nm per 0.1).
constexpr double kReferenceAngstrom = 1.1;

// Golden's latitude and longitude at sea level, the reference's altitude.
const records::GeoLocation kSeaLevel{39.74, -105.18, 0, 0};

// The environment variable that names the published table (NREL's
// ASTMG173.csv: a title line, then wavelength,extraterrestrial,global,direct).
constexpr const char* kTableVariable = "QUILLON_G173_TABLE";

// The published table in the simulator's format (its title line dropped,
// its header renamed), or why there is none: skip when the variable is unset
// or the file cannot be read, fault when it is not the table.
struct ReferenceTable {
    std::optional<std::string> text;
    std::string skip, fault;
};

ReferenceTable referenceInSimulatorFormat() {
    ReferenceTable table;
    const char* path = std::getenv(kTableVariable);
    if (path == nullptr || *path == '\0') {
        table.skip.assign(kTableVariable)
            .append(" is not set: the ASTM G173-03 table is not part of the source tree "
                    "(tests/data/reference_spectra/SOURCES.md says where to get it)");
        return table;
    }
    std::ifstream in(path);
    std::string title, header;
    if (!in || !std::getline(in, title)) {
        table.skip.assign(kTableVariable).append("=").append(path).append(" cannot be read");
        return table;
    }
    if (!std::getline(in, header) || header != "wavelength,extraterrestrial,global,direct") {
        table.fault.assign(path).append(" line 2: not the header wavelength,extraterrestrial,global,direct");
        return table;
    }
    std::stringstream body;
    body << in.rdbuf();
    table.text = "Wavelength (nm),Extraterrestrial (W m-2 nm-1),Global tilt (W m-2 nm-1),Direct normal (W m-2 nm-1)\n" +
                 body.str();
    return table;
}

// The G173 atmosphere on 15 June at the second of the morning when the sun
// stands closest to the reference's zenith angle (bisection: the elevation
// rises all morning).
varometsim::Truth referenceMoment(const forward_model::RowContext& context) {
    varometsim::Truth t;
    t.timezone = -7;
    t.pressure = 101.325;
    t.temperature = 15;
    t.aod500 = 0.084;
    t.angstrom = kReferenceAngstrom;
    t.ozone = 343.8;
    t.water = 1.4164;
    const auto at = [&](int s) { return records::DateTime::FromFields(2021, 6, 15, s / 3600, s / 60 % 60, s % 60); };
    const auto elevation = [&](int s) {
        varometsim::Truth probe = t;
        probe.timestamp = at(s);
        return std::get<varometsim::SimulatedRow>(varometsim::SimulateRow(probe, context)).elevation;
    };
    int early = 6 * 3600, late = 11 * 3600;
    while (late - early > 1) {
        const int mid = (early + late) / 2;
        (elevation(mid) < 90 - 48.236 ? early : late) = mid;
    }
    t.timestamp = at(late);
    return t;
}

struct Compared {
    varometsim::SimulatedRow model, reference;
    double airMass = 0;
};

// Both lights at the reference moment for the calibration's instrument. The
// reference is read from its direct normal column whatever the instrument's
// kind: a global instrument's channels are compared on the direct beam.
Compared compare(const records::Calibration& cal, const std::filesystem::path& spectrum) {
    const testsupport::DemoRowContext context(cal, kSeaLevel);
    const varometsim::Truth truth = referenceMoment(context.row);
    auto read = varometsim::ReadSpectrumFile(spectrum, records::InstrumentKind::Direct);
    EXPECT_TRUE(std::holds_alternative<varometsim::GivenSpectrum>(read)) << std::get<records::Error>(read).text;
    auto model = varometsim::SimulateRow(truth, context.row);
    auto reference = varometsim::SimulateRowFromSpectrum(truth, context.row, std::get<varometsim::GivenSpectrum>(read));
    EXPECT_TRUE(std::holds_alternative<varometsim::SimulatedRow>(model));
    EXPECT_TRUE(std::holds_alternative<varometsim::SimulatedRow>(reference));
    Compared c{std::get<varometsim::SimulatedRow>(model), std::get<varometsim::SimulatedRow>(reference), 0};
    c.airMass = 1 / std::sin(c.model.elevation * M_PI / 180);
    if (cal.SerialNumber >= 1000) {
        // The model's direct beam through the global instrument's bands.
        const double detector = forward_model::DetectorTemperature(
            context.instrument.temperatureLaw, raw_input::CheckRawRow(c.model.raw, context.instrument.kind).row, cal);
        auto setUp = forward_model::SetUpInstrumentRow(context.row, detector);
        EXPECT_TRUE(std::holds_alternative<forward_model::InstrumentRow>(setUp));
        c.model.currents = forward_model::BandCurrents(std::get<forward_model::InstrumentRow>(setUp), c.model.spectrum);
    }
    return c;
}

// Every channel of the direct instruments SN120 (420-940 nm), SN110 (780 nm)
// and SN115 (950 nm) and of the global SN1012 (365, 1250, 1550 nm).
TEST(ModelAgainstReference, AstmG173DirectNormal) {
    const ReferenceTable table = referenceInSimulatorFormat();
    if (!table.skip.empty()) GTEST_SKIP() << table.skip;
    ASSERT_TRUE(table.text.has_value()) << table.fault;
    testsupport::ScratchFolder scratch;
    const auto path = scratch.Write("g173.csv", *table.text);
    std::printf("ASTM G173-03 direct normal against the model with the demonstration tables\n");
    std::printf("  SN     channel  model/reference-1  optical depth  model term\n");
    for (const std::int64_t serial : {120, 110, 115, 1012}) {
        auto cal = serial < 1000 ? testsupport::DirectCalibration() : testsupport::GlobalCalibration();
        cal.SerialNumber = serial;
        const Compared c = compare(cal, path);
        const auto channels = instrument::DescribeInstrument(serial).channels;
        ASSERT_EQ(c.model.currents.size(), c.reference.currents.size());
        for (std::size_t k = 0; k < c.model.currents.size(); ++k) {
            const double ratio = c.model.currents[k] / c.reference.currents[k];
            const double depth = std::log(c.reference.currents[k] / c.model.currents[k]) / c.airMass;
            const double term = uncertainty::ModelOpticalDepthUncertainty(channels[k]);
            std::printf("  %-6lld %6.0f   %+8.2f %%          %+.4f         %.4f\n", static_cast<long long>(serial),
                        channels[k], (ratio - 1) * 100, depth, term);
            EXPECT_LE(std::abs(depth), term) << "SN" << serial << " " << channels[k] << " nm";
        }
        if (serial != 120) continue;
        std::printf("  broadband DNI %+.2f %% (model %.1f, reference %.1f W/m2), air mass %.3f\n",
                    (c.model.broadband / c.reference.broadband - 1) * 100, c.model.broadband, c.reference.broadband,
                    c.airMass);

        // The retrieval fed the reference's currents.
        auto raw = c.reference.raw;
        raw.Channel_Voltage = varometsim::VoltagesFromCurrents(c.reference.currents, cal,
                                                               instrument::DescribeInstrument(serial));
        const testsupport::DemoRowContext context(cal, kSeaLevel);
        records::ProcessedData result;
        const auto outcome = retrieval::ProcessDirectRawData(raw_input::CheckRawRow(raw, records::InstrumentKind::Direct),
                                                             context.row, result);
        ASSERT_FALSE(outcome.error.has_value());
        ASSERT_TRUE(outcome.available);
        const double alpha = -std::log(result.Aod_spectrum[862 - 280] / result.Aod_spectrum[412 - 280]) /
                             std::log(862.0 / 412.0);
        const double dni = result.Irr_4000 / c.reference.broadband - 1;
        std::printf("  retrieval: AOD(500) %.4f (0.084), AOD(675) %.4f, alpha(412/862) %.2f, ozone %.1f DU (343.8), "
                    "water %.2f mm (14.16), DNI %+.2f %% (term %.4f)\n",
                    result.Aod_spectrum[220], result.Aod_spectrum[675 - 280], alpha, result.O3 * 1000,
                    result.H2o * 10, dni * 100, uncertainty::ModelBroadbandUncertainty(c.airMass));
        // The DNI the retrieval makes of the reference's own currents: what
        // the channels do not see of the model's error.
        EXPECT_LE(std::abs(dni), uncertainty::ModelBroadbandUncertainty(c.airMass));
    }
}

}  // namespace
