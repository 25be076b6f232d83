// The instrument described from its serial number.
#include "instrument/instrument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using instrument::DescribeInstrument;
using instrument::DetectorTemperatureLaw;
using records::InstrumentKind;

TEST(DescribeInstrument, KindChannelsConstantsAndQuirksBySerial) {
    using Law = DetectorTemperatureLaw;
    struct Case {
        std::int64_t serial;
        InstrumentKind kind;
        std::vector<double> channels;
        std::int64_t aerosolChannels;
        double threshold;
        std::int64_t halfBand;
        double area, irArea, gFactor;
        std::vector<double> gains;
        Law law;
        std::size_t voltages, humiditySensors;
        int serialDigits;
        const char* folder;
        bool airmassColumn, rayleighColumn, ozoneCorrection;
    };
    const std::vector<double> g1008{5000, 1000, 500, 500, 500, 500, 2000, 5000, 5000};
    const std::vector<double> g1012{5000, 1000, 400, 300, 400, 400, 1000, 5000, 5000};
    const Case cases[] = {
        {95, InstrumentKind::Direct, {425, 492, 610, 780, 880, 940}, 4, 0.008, 30, 8.808, 0, 0, {}, Law::Calibrated,
         6, 1, 3, "Direct", false, false, false},
        {105, InstrumentKind::Direct, {420, 492, 610, 780, 880, 940}, 4, 0.008, 30, 8.808, 0, 0, {}, Law::Calibrated,
         6, 1, 3, "Direct", false, false, false},
        {113, InstrumentKind::Direct, {420, 492, 610, 676, 880, 950}, 4, 0.008, 30, 8.808, 0, 0, {}, Law::Calibrated,
         6, 1, 3, "Direct", false, false, false},
        {119, InstrumentKind::Direct, {420, 492, 610, 676, 880, 940}, 4, 0.008, 30, 8.808, 0, 0, {}, Law::Calibrated,
         6, 1, 3, "Direct", false, false, true},
        {122, InstrumentKind::Direct, {420, 492, 610, 676, 880, 940}, 4, 0.008, 30, 8.808, 0, 0, {}, Law::Calibrated,
         6, 1, 3, "Direct", false, false, false},
        {123, InstrumentKind::Direct, {420, 492, 610, 676, 880, 940}, 4, 0.008, 30, 8.808, 0, 0, {},
         Law::CalibratedColdAmbient, 6, 1, 3, "Direct", false, false, false},
        {133, InstrumentKind::Direct, {420, 492, 610, 676, 880, 940}, 4, 0.008, 30, 8.808, 0, 0, {},
         Law::CalibratedColdAmbient, 6, 1, 3, "Direct", false, false, false},
        {145, InstrumentKind::Direct, {420, 492, 610, 676, 880, 940}, 4, 0.008, 30, 8.808, 0, 0, {}, Law::Calibrated,
         6, 1, 3, "Direct", true, true, false},
        {999, InstrumentKind::Direct, {420, 492, 610, 676, 880, 940}, 4, 0.008, 30, 8.808, 0, 0, {}, Law::Calibrated,
         6, 1, 3, "Direct", false, false, false},
        {1000, InstrumentKind::Global, {365, 420, 492, 610, 676, 880, 940}, 5, 0.00001, 40, 10.179, 0.785, 2,
         {200, 200, 50, 50, 50, 50, 50}, Law::Internal, 9, 2, 4, "Global", false, false, false},
        {1007, InstrumentKind::Global, {365, 420, 492, 610, 676, 880, 940}, 5, 0.00001, 40, 10.179, 0.785, 2,
         {200, 200, 50, 50, 50, 50, 50}, Law::Internal, 9, 2, 4, "Global", false, false, false},
        {1008, InstrumentKind::Global, {365, 420, 492, 610, 676, 880, 940, 1250, 1550}, 7, 0.00001, 40, 10.179,
         0.785, 2, g1008, Law::Internal, 9, 2, 4, "Global", false, false, false},
        {1012, InstrumentKind::Global, {365, 420, 492, 610, 676, 880, 940, 1250, 1550}, 7, 0.00001, 40, 10.179,
         0.785, 2, g1012, Law::Internal, 9, 2, 4, "Global", false, false, false},
    };
    for (const auto& c : cases) {
        const auto d = DescribeInstrument(c.serial);
        SCOPED_TRACE(c.serial);
        EXPECT_EQ(d.serial, c.serial);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.channels, c.channels);
        EXPECT_EQ(d.filters.size(), c.channels.size());
        EXPECT_EQ(d.aerosolChannels, c.aerosolChannels);
        EXPECT_EQ(d.currentThreshold, c.threshold);
        EXPECT_EQ(d.halfBand, c.halfBand);
        EXPECT_EQ(d.photodiodeArea, c.area);
        EXPECT_EQ(d.irPhotodiodeArea, c.irArea);
        EXPECT_EQ(d.gVmetFactor, c.gFactor);
        EXPECT_EQ(std::vector<double>(d.gains.begin(), d.gains.end()), c.gains);
        EXPECT_EQ(d.temperatureLaw, c.law);
        EXPECT_EQ(d.rawFile.voltages, c.voltages);
        EXPECT_EQ(d.rawFile.humiditySensors, c.humiditySensors);
        EXPECT_EQ(d.serialDigits, c.serialDigits);
        EXPECT_EQ(std::string(d.folderWord), c.folder);
        EXPECT_EQ(d.airmassSummaryColumn, c.airmassColumn);
        EXPECT_EQ(d.rayleighSpectrumColumn, c.rayleighColumn);
        EXPECT_EQ(d.ozoneCorrection, c.ozoneCorrection);
    }
    EXPECT_EQ(instrument::RawFileLayoutOf(InstrumentKind::Direct).insideTemperatureExcess, 1.5092);
    EXPECT_EQ(instrument::RawFileLayoutOf(InstrumentKind::Global).insideTemperatureExcess, 1.9925);
}

}  // namespace
