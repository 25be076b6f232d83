/*
 * Converts a row's voltages to currents, judges whether the row is usable, and derives the
 * detector temperature relative to the calibration's reference. The instrument selects the current
 * conversion, and a separate law selects the temperature formula; the two dispatching functions
 * only pick and forward, while the arithmetic sits in functions of plain numbers. Nothing is kept
 * between calls.
 */
#include "forward_model/channel_currents.h"

#include <algorithm>

namespace forward_model {

namespace {

constexpr double kDirectVoltageDivisor = 75;  // mV per ADC unit of the direct front end
constexpr double kColdAmbient = 2;            // degC, below it the cold-ambient law applies

}  // namespace

std::vector<double> DirectChannelCurrents(std::span<const double> voltages, double adcSlope, double adcIntercept,
                                          std::size_t channels) {
    // The shorter of the two counts bounds the loop, so missing voltages shorten the result
    // instead of being read.
    std::vector<double> currents(std::min(channels, voltages.size()));
    for (std::size_t i = 0; i < currents.size(); ++i) {
        // With 150 mV, a slope of 2 and an intercept of 1: 150 / 75 = 2, then 4, then 5.
        const double scaled = voltages[i] / kDirectVoltageDivisor;
        const double sloped = scaled * adcSlope;
        currents[i] = sloped + adcIntercept;
    }
    return currents;
}

std::vector<double> GlobalChannelCurrents(std::span<const double> gains, std::span<const double> voltages) {
    std::vector<double> currents(std::min(gains.size(), voltages.size()));
    for (std::size_t i = 0; i < currents.size(); ++i) currents[i] = voltages[i] / gains[i];
    return currents;
}

std::vector<double> ChannelCurrents(const instrument::Instrument& instrument, std::span<const double> voltages,
                                    const records::Calibration& calibration) {
    switch (instrument.currents) {
        case instrument::CurrentConversion::Adc:
            return DirectChannelCurrents(voltages, calibration.AdcSlope, calibration.AdcIntercept,
                                         instrument.channelCount());
        case instrument::CurrentConversion::Gain:
            return GlobalChannelCurrents(instrument.gains, voltages);
    }
    // Reached only by a conversion the switch does not handle; it yields no currents.
    return {};
}

bool IsUsableRow(std::span<const double> currents, double currentThreshold, double elevation) {
    for (const double current : currents) {
        if (current < currentThreshold) return false;
    }
    // Written as a negation so that a NaN elevation passes, which elevation >= 0 would refuse. A
    // sun exactly on the horizon passes too.
    return !(elevation < 0);
}

double DirectDetectorTemperature(bool coldAmbient, double internalTemperature, double externalTemperature,
                                 double it1CalibrationFactor, double referenceTemperature) {
    const double detector = internalTemperature * it1CalibrationFactor;
    double temperature = detector - referenceTemperature;
    // The constant is both the limit and the offset, so changing it moves both. At -5 degC outside
    // the result is -3; at exactly 2 degC the calibrated value stands.
    if (coldAmbient && externalTemperature < kColdAmbient) temperature = kColdAmbient + externalTemperature;
    return temperature;
}

double GlobalDetectorTemperature(double internalTemperature, double referenceTemperature) {
    return internalTemperature - referenceTemperature;
}

double DetectorTemperature(instrument::DetectorTemperatureLaw law, const records::RawData& rawData,
                           const records::Calibration& calibration) {
    using Law = instrument::DetectorTemperatureLaw;
    if (law == Law::Internal) {
        return GlobalDetectorTemperature(rawData.Internal_Temperature, calibration.ReferenceTemperature);
    }
    // Every law other than Internal comes here, and only CalibratedColdAmbient switches the cold
    // rule on.
    return DirectDetectorTemperature(law == Law::CalibratedColdAmbient, rawData.Internal_Temperature,
                                     rawData.External_Temperature, calibration.It1CalibrationFactor,
                                     calibration.ReferenceTemperature);
}

}  // namespace forward_model
