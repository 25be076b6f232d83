// The row drivers on the demonstration reference tables.
#include "retrieval/row_processing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "forward_model/band_responsivity.h"
#include "forward_model/channel_currents.h"
#include "forward_model/instrument_config.h"
#include "forward_model/sun_position.h"
#include "records/vmet.h"
#include "reference_data/reference_data.h"
#include "retrieval/spectrum_solver.h"
#include "support/demo_reference_tables.h"

namespace {

using records::DateTime;

// Reference tables, row context and sun position all take this one site. Its longitude near -105
// also puts hour 12 at time zone -7 close to solar noon.
const records::GeoLocation kSite{39.74, -105.18, 1650, 0};

// Builds a calibration and a raw row and runs them through one driver; tests change single fields
// of the built row first.
class RowDrivers : public testing::Test {
protected:
    // Google Test runs this once, before the first test of the suite. The returned tables are
    // dropped here; DirectSpectrumIsTheProductOfTheSolvedTransmittances asks for them again with
    // the same coordinates.
    static void SetUpTestSuite() { testsupport::DemoReferenceTables(kSite.Latitude, kSite.Longitude); }

    // The row driver of the calibration's instrument on the checked row, filling pd.
    static retrieval::RowOutcome drive(const records::RawData& raw, const records::Calibration& cal,
                                       records::ProcessedData& pd) {
        // The context must stay alive during the driver call, which works on its row member. The
        // instrument kind it holds decides both how the row is checked and which driver runs, so
        // the two cannot disagree.
        const testsupport::DemoRowContext context(cal, kSite);
        const auto row = raw_input::CheckRawRow(raw, context.instrument.kind);
        return context.instrument.kind == records::InstrumentKind::Direct
                   ? retrieval::ProcessDirectRawData(row, context.row, pd)
                   : retrieval::ProcessGlobalRawData(row, context.row, pd);
    }

    // Slope and factors of 1, and a reference temperature equal to the internal temperature of 25
    // in row(), keep the conversion traceable: 600 mV come out as a current of exactly 8.
    static records::Calibration direct(std::int64_t serial) {
        records::Calibration cal;
        cal.SerialNumber = serial;
        cal.AdcSlope = 1;
        cal.It1CalibrationFactor = 1;
        cal.ReferenceTemperature = 25;
        cal.TempCoefficients = {0.01, 0.01, 0.01, 0.01, 0.01, 0.01};
        cal.CalibrationFactors = {1, 1, 1, 1, 1, 1};
        return cal;
    }

    // The channel count has to fit the serial, 7 for 1007 and 9 for 1021, because it sizes both
    // coefficient arrays.
    static records::Calibration global(std::int64_t serial, std::size_t channels) {
        records::Calibration cal;
        cal.SerialNumber = serial;
        cal.ReferenceTemperature = 25;
        cal.TempCoefficients = numeric::ArrayOf(0.001, static_cast<std::int64_t>(channels));
        cal.CalibrationFactors = numeric::ArrayOf(0.3, static_cast<std::int64_t>(channels));
        return cal;
    }

    // A summer row at local noon (time zone -7) unless told otherwise.
    static records::RawData row(std::size_t channels, double millivolts, int hour = 12) {
        records::RawData r;
        r.Timestamps = DateTime::FromFields(2021, 6, 15, hour, 0, 0);
        r.Timezone = -7;
        r.Pressure = 83;
        r.External_Temperature = 20;
        r.Internal_Temperature = 25;
        r.External_Humidity = 20;
        if (channels > 6) r.Internal_Humidity = 8;
        r.Channel_Voltage = numeric::ArrayOf(millivolts, static_cast<std::int64_t>(channels));
        return r;
    }
};

// A row can lack a spectrum without being an error: available and error are both false, and the
// results carry -1. The implausible pressure also wipes the sun position and the measured inputs.
TEST_F(RowDrivers, DirectRowWithoutSpectrum) {
    struct Case {
        const char* what;
        double pressure;
        int hour;
        double channel6_mV;  // 940 nm channel
        bool implausible;
    };
    // Each case departs from a usable noon row in one value. The driver divides millivolts by 75
    // to get the current, so 0.005 * 75 = 0.375 mV yields 0.005 in the last one.
    const Case cases[] = {
        {"pressure 25 kPa", 25, 12, 600, true},
        {"night", 83, 0, 600, false},
        {"940 nm current 0.005", 83, 12, 0.005 * 75, false},
    };
    for (const auto& c : cases) {
        records::RawData r = row(6, 600, c.hour);
        r.Pressure = c.pressure;
        r.Channel_Voltage[5] = c.channel6_mV;
        records::ProcessedData pd;
        const auto out = drive(r, direct(120), pd);
        EXPECT_FALSE(out.available) << c.what;
        EXPECT_FALSE(out.error) << c.what;
        EXPECT_EQ(pd.Irr_1200, -1) << c.what;
        EXPECT_EQ(pd.Irr_4000, -1) << c.what;
        EXPECT_EQ(pd.O3, -1) << c.what;
        EXPECT_EQ(pd.H2o, -1) << c.what;
        EXPECT_EQ(pd.Aod, numeric::ArrayOf(-1, 8)) << c.what;
        EXPECT_EQ(pd.Channel_Current, numeric::ArrayOf(-1, 6)) << c.what;
        EXPECT_TRUE(pd.Irr_spectrum.empty()) << c.what;
        if (c.implausible) {
            EXPECT_EQ(pd.Elevation, -1);
            EXPECT_EQ(pd.Azimuth, -1);
            EXPECT_EQ(pd.Pressure, -1);
            EXPECT_EQ(pd.Internal_Temperature, -1);
            EXPECT_EQ(pd.External_Temperature, -1);
        } else if (c.hour == 0) {
            // At midnight the sun stands near -(90 - 39.74 - 23.3), about -27 degrees, so a bound
            // of -10 also tells a computed elevation from the mark -1.
            EXPECT_LT(pd.Elevation, -10) << "the night row still reports its sun position";
            EXPECT_GT(pd.Azimuth, 0);
        }
    }
}

TEST_F(RowDrivers, UsableDirectRowFillsEveryResult) {
    records::RawData r = row(6, 600);
    records::ProcessedData pd;
    const auto out = drive(r, direct(120), pd);
    ASSERT_TRUE(out.available);
    ASSERT_FALSE(out.error);
    EXPECT_EQ(pd.Irr_spectrum.size(), 3721u);
    EXPECT_GT(pd.Irr_4000, pd.Irr_1200);
    EXPECT_GT(pd.Irr_1200, 0);
    EXPECT_EQ(pd.Channel_Current, numeric::ArrayOf(8, 6));  // 600 mV / 75
    EXPECT_EQ(pd.External_Humidity, 20);
    EXPECT_EQ(pd.Internal_Humidity, 20) << "the single humidity is reported twice";
    ASSERT_EQ(pd.Aod.size(), 8u);
    ASSERT_EQ(pd.Aod_spectrum.size(), 3721u);
    // Positions in the 3721-point spectrum that the eight Aod values must match. The comparison is
    // exact, so values interpolated or fitted separately would fail here.
    const std::size_t indices[] = {88, 132, 220, 330, 508, 582, 666, 744};
    for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(pd.Aod[k], pd.Aod_spectrum[indices[k]]);
    EXPECT_EQ(pd.O3_spectrum.size(), 3721u);
    EXPECT_EQ(pd.H2o_spectrum.size(), 3721u);
    EXPECT_EQ(pd.Rayleigh_transmission.size(), 3721u);
    for (double x : pd.Irr_spectrum) ASSERT_TRUE(std::isfinite(x));
}

// The spectrum is Am0 times the six transmittances as solved; the cloud
// screen may mark ozone and water vapour -1 afterwards without touching it.
TEST_F(RowDrivers, DirectSpectrumIsTheProductOfTheSolvedTransmittances) {
    // Runs the solver's steps by hand, since drive() hands back no vmet to read the factors from.
    // Sun position, instrument set-up and inputs come before initVMET, and getSpectrum comes last.
    const auto cal = direct(120);
    records::ProcessedData pd;
    pd.Timestamp = DateTime::FromFields(2021, 6, 15, 12, 0, 0);
    pd.Timezone = -7;
    pd.Pressure = 83;
    pd.External_Temperature = 20;
    records::Vmet vmet;
    forward_model::getSolarPosition(kSite, vmet.inputs, pd);
    const auto& tables = testsupport::DemoReferenceTables(kSite.Latitude, kSite.Longitude);
    ASSERT_FALSE(
        forward_model::configureInstrument(vmet, instrument::DescribeInstrument(cal.SerialNumber), tables.filter));
    // The current that 600 mV would give, 600 / 75 = 8, entered directly because no driver
    // converts voltages here.
    vmet.inputs.Channel_current = numeric::ArrayOf(8, 6);
    vmet.inputs.Altitude = kSite.Altitude;
    vmet.inputs.AmbientPressure_kpa = pd.Pressure;
    vmet.setup.Si_responsivity = &tables.Responsivity.Si_responsivity_BPW20RF;
    forward_model::initVMET(vmet, tables.atmosphericData.Am0_ref);
    forward_model::determineAerosolsChannelIndice(vmet);
    ASSERT_FALSE(retrieval::getSpectrum(tables, records::InstrumentKind::Direct, vmet, cal, pd, 0));
    ASSERT_EQ(pd.Irr_spectrum.size(), 3721u);
    // Marked ozone or water vapour has its whole transmittance spectrum overwritten with -1, so
    // the solved factors can no longer be read back.
    const bool ozoneMarked = vmet.results.Ab_o3 == -1;
    const bool waterMarked = vmet.results.Ab_h2o == -1;
    if (ozoneMarked) {
        EXPECT_EQ(vmet.results.Ozone_transmission, numeric::ArrayOf(-1, 3721));
    }
    if (waterMarked) {
        EXPECT_EQ(vmet.results.Water_vapour_transmission, numeric::ArrayOf(-1, 3721));
    }
    for (std::size_t i = 0; i < 3721; ++i) {
        // A single factor of -1 would turn the product negative. This check runs for marked
        // results too, where the exact product below cannot be formed.
        ASSERT_GE(pd.Irr_spectrum[i], 0) << "marks never enter the spectrum, index " << i;
        if (ozoneMarked || waterMarked) continue;  // the factors as solved are gone
        // Compared for exact equality: floating-point products depend on the order of the factors,
        // so regrouping this expression may change the last bit and fail the test.
        const double expected = vmet.inputs.Am0[1][i] * vmet.results.Rayleigh_transmission[i] * vmet.results.Mixed_gases_transmission[i] *
                                vmet.results.Trace_gases_transmission[i] * vmet.results.Aerosols_transmission[i] *
                                vmet.results.Ozone_transmission[i] * vmet.results.Water_vapour_transmission[i];
        ASSERT_EQ(pd.Irr_spectrum[i], expected) << i;
    }
}

TEST_F(RowDrivers, GlobalRowLeavesTheCalibrationUnchangedAndCountsItsChannels) {
    struct Case {
        std::int64_t serial;
        std::size_t channels;
    };
    for (const Case c : {Case{1007, 7}, Case{1021, 9}}) {
        const auto cal = global(c.serial, c.channels);
        const auto before = cal.CalibrationFactors;
        records::ProcessedData pd;
        // Values planted to show what the global driver leaves alone. pd is reused for the day
        // row, so O3 must survive both calls.
        pd.O3 = 0.3;
        pd.H2o = 1.2;
        pd.Aod = {0.1};
        // Nine voltages go to the seven-channel instrument too; the number of currents has to
        // follow the instrument, giving 7 for 1007.
        records::RawData night = row(9, 50, 0);
        EXPECT_FALSE(drive(night, cal, pd).available);
        EXPECT_EQ(pd.Channel_Current, numeric::ArrayOf(-1, static_cast<std::int64_t>(c.channels)));
        EXPECT_EQ(pd.Internal_Humidity, 8);
        EXPECT_EQ(pd.O3, 0.3) << "untouched without spectrum";
        EXPECT_EQ(pd.H2o, 1.2);
        EXPECT_EQ(pd.Aod, numeric::Vector{0.1});

        records::RawData day = row(9, 50);
        const auto out = drive(day, cal, pd);
        ASSERT_FALSE(out.error) << out.error->text;
        EXPECT_TRUE(out.available);
        ASSERT_EQ(cal.CalibrationFactors.size(), before.size());
        // Compares bytes, so even a change from 0 to -0 would show; the size assertion before it
        // keeps the read within both arrays.
        EXPECT_EQ(std::memcmp(cal.CalibrationFactors.data(), before.data(), before.size() * sizeof(double)), 0);
        EXPECT_EQ(pd.Channel_Current.size(), c.channels);
        ASSERT_EQ(pd.Irr_spectrum.size(), 3721u);
        for (double x : pd.Irr_spectrum) ASSERT_TRUE(std::isfinite(x)) << c.serial;
        EXPECT_TRUE(std::isfinite(pd.Irr_4000));
        EXPECT_GT(pd.Irr_4000, pd.Irr_1200);
        // Seven channels fit no aerosol law beyond 880 nm, so the comparison
        // spectrum of the cloud model is 0 there and the ratio infinite: no
        // cloud correction for these instruments.
        EXPECT_EQ(std::isfinite(pd.Ratio_1550nm), c.channels == 9);
        EXPECT_EQ(pd.O3, 0.3) << "the global instrument reports no ozone";
    }
}

}  // namespace
