// Is the budget's propagation right through the real retrieval? A simulated
// day of the direct instrument (no noise) processed by the built quillon
// with one channel's factor off by exactly the uncertainty declared for it
// (the others exact and declared exact): the value that rests on that
// channel must then be off by about one of its standard uncertainties.
// (scripts/uncertainty-closure measures the coverage over many days.)
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "assembly/day_products.h"
#include "forward_simulation.h"
#include "raw_file_writer.h"
#include "reading/station.h"
#include "support/demo_reference_data.h"
#include "support/demo_reference_tables.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/text_lines.h"

namespace {

namespace fs = std::filesystem;

// The same coordinates go into the simulator's context and into the station's settings file, so
// simulation and retrieval place the instrument at one site. A difference here would add an error
// that no declared uncertainty covers.
const records::GeoLocation kSite{39.74, -105.18, 1650, 0};
// What the simulated instrument really has, one factor per channel. The position in this list is
// the channel number used by the cases below and by the declared uncertainties.
const std::vector<double> kTrueFactors{1.05, 0.97, 1.0, 1.02, 0.95, 1.1};

// Only the factors vary between calls, so the instrument's calibration and the station's differ in
// nothing else.
records::Calibration calibration(const std::vector<double>& factors) {
    records::Calibration cal;
    cal.SerialNumber = 120;
    cal.Date = records::DateTime::FromFields(2021, 3, 15, 0, 0, 0);
    cal.AdcSlope = 1;
    cal.AdcIntercept = 0;
    cal.It1CalibrationFactor = 1;
    cal.ReferenceTemperature = 25;
    cal.TempCoefficients = {0.02, 0.01, 0.01, 0.01, 0.02, 0.05};
    cal.CalibrationFactors = factors;
    return cal;
}

// Only the factors are taken from cal; the other fields are repeated as literal text. A constant
// changed in calibration() must be changed here too, or the station's file would differ from the
// simulated instrument in more than one factor.
std::string calibrationJson(const records::Calibration& cal) {
    return fmt::format(
        "{{\"SerialNumber\": 120, \"Date\": \"2021-03-15T00:00:00Z\", \"AdcSlope\": 1, \"AdcIntercept\": 0, "
        "\"It1CalibrationFactor\": 1, \"ReferenceTemperature\": 25, \"TempCoefficients\": [0.02, 0.01, 0.01, 0.01, "
        "0.02, 0.05], \"CalibrationFactors\": [{}]}}\n",
        fmt::join(cal.CalibrationFactors, ", "));
}

// 16 minutes at two-minute steps from 07:00, 10:00 and 16:30 (UTC-7): air
// masses about 2.5, 1.2 and 1.8; AOD(500) 0.15, 1.5 cm of water.
std::vector<varometsim::Truth> day() {
    std::vector<varometsim::Truth> rows;
    for (int first : {7 * 60, 10 * 60, 16 * 60 + 30}) {
        // Eight rows per start, 24 in all, against the 20 comparisons required at the end of the
        // test.
        for (int minute = first; minute < first + 16; minute += 2) {
            varometsim::Truth t;
            // Minutes of the local day split into a clock time: 16 * 60 + 30 = 990 gives hour 16,
            // minute 30.
            t.timestamp = records::DateTime::FromFields(2021, 6, 15, minute / 60, minute % 60, 0);
            t.timezone = -7;
            t.pressure = 83.2;
            t.temperature = 20;
            t.aod500 = 0.15;
            t.angstrom = 1.3;
            t.ozone = 300;
            t.water = 1.5;
            rows.push_back(t);
        }
    }
    return rows;
}

struct Column {
    std::vector<double> values, errors;  // per row, NaN where missing
};

TEST(UncertaintyCalibration, OneChannelOffByItsUncertaintyMovesItsValueByAboutOneSigma) {
    struct Case {
        // Index into both kTrueFactors and the declared calibration uncertainties.
        std::size_t channel;
        // With "SE " put before it, this also names the column of the value's standard
        // uncertainty.
        const char* value;  // screened CSV column
        int truth;          // 0 AOD(500), 1 water (mm), 2 DNI
    };
    const Case cases[] = {{1, "AOD 500 nm", 0}, {5, "H2O (mm)", 1}, {4, "DNI (W/m2)", 2}};
    // A relative offset, used both to alter the factor and as its declared uncertainty. The
    // expected ratio of about one holds only while both uses take the same number.
    constexpr double kOff = 0.01;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        testsupport::ScratchFolder scratch;
        const fs::path station = scratch.path() / "station";
        fs::create_directories(station);
        fs::copy_file(testsupport::DemoReferenceData(), station / "atmParam.data");
        scratch.Write("station/user_settings.ini",
                      fmt::format("Altitude <{}> m\nLongitude <{}> degrees\nLatitude <{}> degrees\nAutoMode <1>\n",
                                  kSite.Altitude, kSite.Longitude, kSite.Latitude));
        // The instrument as it is, logging the day.
        const auto truthCal = calibration(kTrueFactors);
        const testsupport::DemoRowContext context(truthCal, kSite);
        std::vector<records::RawData> raw;
        std::map<std::string, std::array<double, 3>> truth;  // by local time stamp
        for (const auto& t : day()) {
            auto simulated = varometsim::SimulateRow(t, context.row);
            ASSERT_TRUE(std::holds_alternative<varometsim::SimulatedRow>(simulated));
            auto& row = std::get<varometsim::SimulatedRow>(simulated);
            // The key has to match the text of the CSV's "Local time" column, and the three values
            // follow the order of Case::truth. Water is simulated in cm but reported in mm: 1.5
            // becomes 15.
            truth[fmt::format("2021-06-15 {:02}:{:02}:00", t.timestamp.Hour(), t.timestamp.Minute())] = {
                t.aod500, t.water * 10, row.broadband};
            // The voltages are made with the true factors, so the logged data are exact and the
            // error enters only when they are processed with the altered calibration file.
            row.raw.Channel_Voltage = varometsim::VoltagesFromCurrents(row.currents, truthCal, context.instrument);
            raw.push_back(row.raw);
        }
        ASSERT_FALSE(varometsim::WriteRawDataFiles(station, context.instrument, raw).has_value());
        // The station's calibration: one factor off by kOff.
        auto factors = kTrueFactors;
        // For channel 1 the station's factor becomes 0.97 * 1.01 = 0.9797, while the voltages
        // still rest on 0.97.
        factors[c.channel] *= 1 + kOff;
        scratch.Write("station/VMET_Calibration_SN120.json", calibrationJson(calibration(factors)));
        fs::copy_file(QUILLON_PROGRAM, station / "quillon");
        const auto run = testsupport::RunProgram(station / "quillon", {}, station);
        ASSERT_EQ(run.exit_status, 0) << run.output;

        // Read only after the run, because the daily summary looked up below is what quillon has
        // just written.
        auto read = reading::ReadStation(station);
        ASSERT_TRUE(std::holds_alternative<reading::Station>(read));
        uncertainty::UncertaintyInputs inputs;
        // Zero for the other channels, and for pressure below, keeps these sources out of sigma.
        // Left in, they would widen it with errors the simulation never made and push z below one.
        inputs.calibration.assign(6, 0);
        inputs.calibration[c.channel] = kOff;
        inputs.pressureKpa = 0;
        inputs.model = false;  // the simulator's light is the model's own
        const auto summaries = reading::DailySummaryFiles(std::get<reading::Station>(read));
        ASSERT_EQ(summaries.size(), 1u);
        fs::create_directories(scratch.path() / "out");
        assembly::DayOptions options;
        options.uncertainty = inputs;
        auto written = assembly::ProduceDay(std::get<reading::Station>(read), summaries[0], scratch.path() / "out",
                                            options);
        ASSERT_TRUE(std::holds_alternative<assembly::DayWritten>(written));

        const auto csv = testsupport::Lines(scratch.Read("out/2021-06-15_VMET_SN120_screened.csv"));
        const auto header = testsupport::Fields(csv[0]);
        const auto col = [&](const std::string& name) {
            // A name that is not in the header gives header.size(), which the check on se below
            // turns into a failure.
            return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
        };
        const std::size_t value = col(c.value), se = col(std::string("SE ") + c.value), local = col("Local time");
        ASSERT_LT(se, header.size());
        std::size_t compared = 0;
        for (std::size_t i = 1; i < csv.size(); ++i) {
            const auto f = testsupport::Fields(csv[i]);
            // The contains test also guards the lookup below: operator[] on an unknown time would
            // insert zeros and compare against them.
            if (f[value].empty() || !truth.contains(f[local])) continue;
            const double error = std::stod(f[value]) - truth[f[local]][static_cast<std::size_t>(c.truth)];
            // The sign depends on which way the factor is off, so only the size counts. For AOD at
            // air mass 1.2, a 1 % factor error shifts the value by about ln(1.01) / 1.2 = 0.0083,
            // and sigma is about 0.01 / 1.2 = 0.0083, so z is near 1.
            const double z = std::abs(error) / std::stod(f[se]);
            // A sigma twice too large would give z near 0.5, one twice too small z near 2; both
            // fall outside the band.
            EXPECT_GT(z, 0.7) << f[local] << ": error " << error << ", sigma " << f[se];
            EXPECT_LT(z, 1.3) << f[local] << ": error " << error << ", sigma " << f[se];
            ++compared;
        }
        // Without this, a CSV with no usable values would pass with nothing compared. Up to four
        // of the 24 rows may be missing.
        EXPECT_GE(compared, 20u);
    }
}

}  // namespace
