/*
 * Converts channel voltages to currents, judges whether a row can be used and derives the detector
 * temperature, with separate formulas for direct and global instruments. The serial number selects
 * the global gains and, through them, the channel count. The conversion functions do not test the
 * kind of instrument, so the caller must pick the matching one; no state is kept between calls.
 */
#include "retrieval/channel_currents.h"

#include <algorithm>
#include <array>

#include "records/records.h"

namespace retrieval {

namespace {

constexpr std::size_t kDirectChannels = 6;
constexpr double kDirectVoltageDivisor = 75;  // mV per ADC unit of the direct front end

// Amplifier gains of the global instrument (divisor per channel, channel
// order), by serial number as built.
constexpr std::array<double, 7> kGainsUpTo1007 = {200, 200, 50, 50, 50, 50, 50};
constexpr std::array<double, 9> kGains1008 = {5000, 1000, 500, 500, 500, 500, 2000, 5000, 5000};
constexpr std::array<double, 9> kGains1009 = {3000, 500, 200, 200, 200, 200, 1000, 3000, 3000};
constexpr std::array<double, 9> kGains1010To1011 = {5000, 1000, 400, 400, 400, 400, 1000, 5000, 5000};
constexpr std::array<double, 9> kGainsFrom1012 = {5000, 1000, 400, 300, 400, 400, 1000, 5000, 5000};

}  // namespace

std::size_t InstrumentChannelCount(std::int64_t serial) {
    // Direct serials must be sorted out first, since GlobalChannelGains would give any number up
    // to 1007 the seven gains of the early global instruments.
    if (records::IsDirectInstrument(serial)) return kDirectChannels;
    return GlobalChannelGains(serial).size();
}

std::vector<double> DirectChannelCurrents(std::span<const double> voltages, double adcSlope, double adcIntercept,
                                          std::size_t channels) {
    // The shorter length wins: five voltages for six channels give five currents, and surplus
    // voltages are ignored.
    std::vector<double> currents(std::min(channels, voltages.size()));
    for (std::size_t i = 0; i < currents.size(); ++i) {
        // A voltage of 150 with slope 0.5 and intercept 0.1 becomes 2, then 1, then 1.1.
        const double scaled = voltages[i] / kDirectVoltageDivisor;
        const double sloped = scaled * adcSlope;
        currents[i] = sloped + adcIntercept;
    }
    return currents;
}

// The tests depend on their order: 1008 and 1009 are taken out before the test for 1011, which
// leaves it 1010 and 1011. The span views a constant array, so it stays valid after the call.
std::span<const double> GlobalChannelGains(std::int64_t serial) {
    if (serial <= 1007) return kGainsUpTo1007;
    if (serial == 1008) return kGains1008;
    if (serial == 1009) return kGains1009;
    if (serial <= 1011) return kGains1010To1011;
    return kGainsFrom1012;
}

std::vector<double> GlobalChannelCurrents(std::int64_t serial, std::span<const double> voltages) {
    const auto gains = GlobalChannelGains(serial);
    std::vector<double> currents(std::min(gains.size(), voltages.size()));
    for (std::size_t i = 0; i < currents.size(); ++i) currents[i] = voltages[i] / gains[i];
    return currents;
}

// A current equal to the threshold passes, and with no currents the elevation alone decides. An
// elevation of exactly 0 is accepted.
bool IsUsableRow(std::span<const double> currents, double currentThreshold, double elevation) {
    for (const double current : currents) {
        if (current < currentThreshold) return false;
    }
    return !(elevation < 0);
}

double DirectDetectorTemperature(std::int64_t serial, double internalTemperature, double externalTemperature,
                                 double it1CalibrationFactor, double referenceTemperature) {
    const double detector = internalTemperature * it1CalibrationFactor;
    double temperature = detector - referenceTemperature;
    // For these serials a cold outside reading replaces the calibrated result altogether: an
    // external temperature of -3 gives -1, whatever the internal sensor shows. From 2 upwards the
    // calibrated value stands.
    if (serial >= 123 && serial <= 133 && externalTemperature < 2) temperature = 2 + externalTemperature;
    return temperature;
}

double GlobalDetectorTemperature(double internalTemperature, double referenceTemperature) {
    return internalTemperature - referenceTemperature;
}

}  // namespace retrieval
