// The simulator's raw data files read back through the processing's readers
// and current conversions give the simulated currents.
#include <gtest/gtest.h>

#include <cmath>

#include "forward_simulation.h"
#include "raw_file_writer.h"
#include "raw_input/raw_data_file.h"
#include "reference_data/reference_data.h"
#include "forward_model/channel_currents.h"
#include "support/demo_reference_tables.h"
#include "support/scratch_folder.h"

namespace {

const records::GeoLocation kSite{39.74, -105.18, 1650, 0};

// Slope and intercept differ from 1 and 0, so a conversion that left either out would not bring
// the currents back.
records::Calibration calibration(std::int64_t serial) {
    records::Calibration cal;
    cal.SerialNumber = serial;
    cal.AdcSlope = 1.02;
    cal.AdcIntercept = 0.001;
    cal.It1CalibrationFactor = 1;
    cal.ReferenceTemperature = 25;
    // The per-channel vectors must be as long as the instrument's channel list, which depends on
    // the serial.
    const std::size_t n = instrument::DescribeInstrument(serial).channelCount();
    cal.TempCoefficients.assign(n, 0.001);
    cal.CalibrationFactors.assign(n, 3);
    return cal;
}

TEST(SimulatedRawFiles, ReadBackToTheSimulatedCurrents) {
    // Serial 120 goes through the direct reader, 1007 and 1012 through the global one.
    for (std::int64_t serial : {120, 1007, 1012}) {
        SCOPED_TRACE(serial);
        const auto cal = calibration(serial);
        std::vector<records::RawData> rows;
        std::vector<std::vector<double>> currents;
        for (int hour : {3, 9, 12}) {  // one row at night, two by day
            varometsim::Truth t;
            t.timestamp = records::DateTime::FromFields(2021, 6, 15, hour, 0, 0);
            t.timezone = -7;
            t.pressure = 83.2;
            t.temperature = 18;
            t.aod500 = 0.1;
            t.angstrom = 1.3;
            t.ozone = 320;
            t.water = 1.5;
            auto simulated = varometsim::SimulateRow(t, testsupport::DemoRowContext(cal, kSite).row);
            ASSERT_TRUE(std::holds_alternative<varometsim::SimulatedRow>(simulated));
            auto& row = std::get<varometsim::SimulatedRow>(simulated);
            EXPECT_EQ(row.sunlit, hour != 3);
            // These voltages are made with the same calibration that ChannelCurrents applies after
            // reading, so the two conversions should cancel and leave only rounding.
            row.raw.Channel_Voltage = varometsim::VoltagesFromCurrents(row.currents, cal, instrument::DescribeInstrument(cal.SerialNumber));
            rows.push_back(row.raw);
            currents.push_back(row.currents);
        }
        testsupport::ScratchFolder folder;
        // A returned value means that writing failed.
        ASSERT_FALSE(varometsim::WriteRawDataFiles(folder.path(), instrument::DescribeInstrument(serial), rows));
        // All rows fall on one date and so share one file, named from the first row's timestamp.
        const auto path = (folder.path() / varometsim::RawDataFileName(rows[0].Timestamps, instrument::DescribeInstrument(serial))).string();
        const auto described = instrument::DescribeInstrument(serial);
        const bool direct = described.kind == records::InstrumentKind::Direct;
        const auto read = direct ? raw_input::ReadCSVfile(path) : raw_input::ReadCSVGfile(path);
        ASSERT_FALSE(read.error.has_value()) << read.error->text;
        ASSERT_EQ(read.rows.size(), rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(read.rows[r].Timestamps, rows[r].Timestamps);
            const auto back = forward_model::ChannelCurrents(described, read.rows[r].Channel_Voltage, cal);
            ASSERT_EQ(back.size(), currents[r].size());
            for (std::size_t k = 0; k < back.size(); ++k) {
                // Row 0 is the 3 o'clock row, so this branch relies on the file keeping the order
                // of the hours above.
                if (r == 0) {
                    // Night: no light; the direct instrument's offset makes 0 mV read as the intercept.
                    EXPECT_LE(back[k], cal.AdcIntercept) << "channel " << k;
                } else {
                    // The tolerance is relative to the current. It would shrink to 0 for a dark
                    // channel, which is one reason night rows are compared in the other branch.
                    EXPECT_NEAR(back[k], currents[r][k], 1e-12 * currents[r][k]) << "row " << r << " channel " << k;
                    // Without this, a row of zeros by day would agree with itself and pass.
                    EXPECT_GT(currents[r][k], 0);
                }
            }
        }
    }
}

}  // namespace
