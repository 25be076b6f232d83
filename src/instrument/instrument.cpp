#include "instrument/instrument.h"

#include <array>
#include <limits>

namespace instrument {

namespace {

using F = records::Filter;
using R = records::Responses;

constexpr std::int64_t kNoFloor = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();

// The serial numbers from which an instrument is of the global kind.
constexpr std::int64_t kFirstGlobalSerial = 1000;

bool IsDirectInstrument(std::int64_t serial) { return serial < kFirstGlobalSerial; }

// Constants of a kind. Currents: uA for the direct instrument (ADC counts
// scaled by the calibration), nA for the global one (amplifier gains).
// Areas: active areas of the photodiodes, in the units the calibration
// factors were made with.
struct KindConstants {
    records::InstrumentKind kind;
    double currentThreshold;
    std::int64_t halfBand;  // nm
    double photodiodeArea;
    double irPhotodiodeArea;
    double gVmetFactor;
    DetectorTable siliconDetector;
    CurrentConversion currents;
    RawFileLayout rawFile;
    int serialDigits;
    std::string_view folderWord;
    std::size_t summaryCurrents;
    std::int64_t channelsOutsideAerosolFit;  // the ozone and water-vapour channels (global)
};

constexpr KindConstants kDirect{
    .kind = records::InstrumentKind::Direct,
    .currentThreshold = 0.008,
    .halfBand = 30,
    .photodiodeArea = 8.808,
    .irPhotodiodeArea = 0,
    .gVmetFactor = 0,
    .siliconDetector = &R::Si_responsivity_BPW20RF,
    .currents = CurrentConversion::Adc,
    .rawFile = RawFileLayout{.voltages = 6, .humiditySensors = 1, .insideTemperatureExcess = 1.5092},
    .serialDigits = 3,
    .folderWord = "Direct",
    .summaryCurrents = 6,
    .channelsOutsideAerosolFit = 0,
};
constexpr KindConstants kGlobal{
    .kind = records::InstrumentKind::Global,
    .currentThreshold = 0.00001,
    .halfBand = 40,
    .photodiodeArea = 10.179,
    .irPhotodiodeArea = 0.785,
    .gVmetFactor = 2,
    .siliconDetector = &R::Si_responsivity_s2386_44k,
    .currents = CurrentConversion::Gain,
    .rawFile = RawFileLayout{.voltages = 9, .humiditySensors = 2, .insideTemperatureExcess = 1.9925},
    .serialDigits = 4,
    .folderWord = "Global",
    .summaryCurrents = 9,
    .channelsOutsideAerosolFit = 2,
};

// The direct instrument's aerosol fit has four slots in both of its passes
// (the aerosol step sets 3 and 4 for them); the global fit one per channel
// other than the ozone and water-vapour channels.
constexpr std::int64_t kDirectAerosolChannels = 4;

// Channel sets (nominal centre wavelengths, nm) and their filter curves, by
// serial number range (inclusive), as the instruments were built. Channels
// past the seventh sit on the InGaAs detector.
constexpr std::size_t kMaxChannels = 9;
constexpr std::size_t kFirstInfraredChannel = 7;

struct ChannelSet {
    std::int64_t first_serial, last_serial;
    std::size_t count;
    std::array<double, kMaxChannels> channels;
    std::array<FilterCurve, kMaxChannels> filters;
};

constexpr ChannelSet kChannelSets[] = {
    // Direct instruments.
    {kNoFloor, 104, 6, {425, 492, 610, 780, 880, 940},
     {&F::T425nm_25nm, &F::T492nm_10nm, &F::T610nm_10nm, &F::T780nm_10nm, &F::T880nm_10nm, &F::T940nm_10nm}},
    {105, 111, 6, {420, 492, 610, 780, 880, 940},
     {&F::T420nm_10nm, &F::T492nm_10nm, &F::T610nm_10nm, &F::T780nm_10nm, &F::T880nm_10nm, &F::T940nm_10nm}},
    {112, 117, 6, {420, 492, 610, 676, 880, 950},
     {&F::T420nm_10nm, &F::T492nm_10nm, &F::T610nm_10nm, &F::T676nm_10nm, &F::T880nm_10nm, &F::T950nm_10nm}},
    {118, 999, 6, {420, 492, 610, 676, 880, 940},
     {&F::T420nm_10nm, &F::T492nm_10nm, &F::T610nm_10nm, &F::T676nm_10nm, &F::T880nm_10nm, &F::T940nm_10nm}},
    // Global instruments.
    {1000, 1007, 7, {365, 420, 492, 610, 676, 880, 940},
     {&F::T365nm_10nm, &F::T420nm_10nm, &F::T492nm_10nm, &F::T610nm_10nm, &F::T676nm_10nm, &F::T880nm_10nm,
      &F::T940nm_10nm}},
    {1008, kNoLimit, 9, {365, 420, 492, 610, 676, 880, 940, 1250, 1550},
     {&F::T365nm_10nm, &F::T420nm_10nm, &F::T492nm_10nm, &F::T610nm_10nm, &F::T676nm_10nm, &F::T880nm_10nm,
      &F::T940nm_10nm, &F::T1250nm_25nm, &F::T1550nm_25nm}},
};

// Amplifier gains of the global instrument (divisor per channel, channel
// order, V in mV to I in nA), by serial number as built.
constexpr std::array<double, 7> kGainsUpTo1007 = {200, 200, 50, 50, 50, 50, 50};
constexpr std::array<double, 9> kGains1008 = {5000, 1000, 500, 500, 500, 500, 2000, 5000, 5000};
constexpr std::array<double, 9> kGains1009 = {3000, 500, 200, 200, 200, 200, 1000, 3000, 3000};
constexpr std::array<double, 9> kGains1010To1011 = {5000, 1000, 400, 400, 400, 400, 1000, 5000, 5000};
constexpr std::array<double, 9> kGainsFrom1012 = {5000, 1000, 400, 300, 400, 400, 1000, 5000, 5000};

std::span<const double> globalGains(std::int64_t serial) {
    if (serial <= 1007) return kGainsUpTo1007;
    if (serial == 1008) return kGains1008;
    if (serial == 1009) return kGains1009;
    if (serial <= 1011) return kGains1010To1011;
    return kGainsFrom1012;
}

// Corrections of single instruments.
constexpr std::int64_t kColdDetectorFirst = 123;  // detector read as ambient + 2 degC below 2 degC ambient
constexpr std::int64_t kColdDetectorLast = 133;
constexpr std::int64_t kAirmassAndRayleighColumns = 145;  // extra summary and spectrum columns
constexpr std::int64_t kOzoneCorrected = 119;             // empirical ozone correction in the summary

const ChannelSet& channelSetFor(std::int64_t serial) {
    for (const ChannelSet& set : kChannelSets) {
        if (serial >= set.first_serial && serial <= set.last_serial) return set;
    }
    return kChannelSets[0];  // unreachable: the ranges cover every serial
}

}  // namespace

const RawFileLayout& RawFileLayoutOf(records::InstrumentKind kind) {
    return kind == records::InstrumentKind::Direct ? kDirect.rawFile : kGlobal.rawFile;
}

Instrument DescribeInstrument(std::int64_t serial) {
    const bool direct = IsDirectInstrument(serial);
    const KindConstants& k = direct ? kDirect : kGlobal;
    const ChannelSet& set = channelSetFor(serial);

    Instrument d;
    d.serial = serial;
    d.kind = k.kind;
    d.channels.assign(set.channels.begin(), set.channels.begin() + static_cast<std::ptrdiff_t>(set.count));
    d.filters.assign(set.filters.begin(), set.filters.begin() + static_cast<std::ptrdiff_t>(set.count));
    d.firstInfraredChannel = kFirstInfraredChannel;
    d.aerosolChannels = direct ? kDirectAerosolChannels
                               : static_cast<std::int64_t>(set.count) - k.channelsOutsideAerosolFit;
    d.currentThreshold = k.currentThreshold;
    d.halfBand = k.halfBand;
    d.photodiodeArea = k.photodiodeArea;
    d.irPhotodiodeArea = k.irPhotodiodeArea;
    d.gVmetFactor = k.gVmetFactor;
    d.siliconDetector = k.siliconDetector;
    d.currents = k.currents;
    if (k.currents == CurrentConversion::Gain) d.gains = globalGains(serial);
    d.temperatureLaw = !direct ? DetectorTemperatureLaw::Internal
                       : serial >= kColdDetectorFirst && serial <= kColdDetectorLast
                           ? DetectorTemperatureLaw::CalibratedColdAmbient
                           : DetectorTemperatureLaw::Calibrated;
    d.rawFile = k.rawFile;
    d.serialDigits = k.serialDigits;
    d.folderWord = k.folderWord;
    d.summaryCurrents = k.summaryCurrents;
    d.airmassSummaryColumn = direct && serial == kAirmassAndRayleighColumns;
    d.rayleighSpectrumColumn = direct && serial == kAirmassAndRayleighColumns;
    d.ozoneCorrection = direct && serial == kOzoneCorrected;
    return d;
}

}  // namespace instrument
