// From channel voltages to photocurrents, the usability of a row and the
// detector temperature that drives the responsivity correction.
//
// Voltages in mV, temperatures in degC. The functions take plain values so
// that the row drivers store their results in the solver record.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace retrieval {

// Number of channels of the instrument with this serial number: 6 for a direct
// instrument, 7 for a global one up to serial 1007, 9 from serial 1008.
std::size_t InstrumentChannelCount(std::int64_t serial);

// Direct instrument: I = (V / 75) * AdcSlope + AdcIntercept for the first
// channels voltages (divide, multiply, add in this order).
std::vector<double> DirectChannelCurrents(std::span<const double> voltages, double adcSlope, double adcIntercept,
                                          std::size_t channels);

// The global instrument's amplifier gains, channel order, for this serial.
std::span<const double> GlobalChannelGains(std::int64_t serial);

// Global instrument: I = V / gain, one current per channel of the serial's
// gain set (7 or 9).
std::vector<double> GlobalChannelCurrents(std::int64_t serial, std::span<const double> voltages);

// A row is usable (gets a spectrum) when no current lies below the threshold
// and the sun is not below the horizon. NaN is below nothing.
bool IsUsableRow(std::span<const double> currents, double currentThreshold, double elevation);

// Detector temperature relative to the calibration's reference, direct
// instrument: Internal_Temperature * It1CalibrationFactor - ReferenceTemperature.
// Serials 123 to 133 read their detector badly in the cold: below 2 degC
// ambient the detector is taken as ambient + 2 degC, no reference subtracted.
double DirectDetectorTemperature(std::int64_t serial, double internalTemperature, double externalTemperature,
                                 double it1CalibrationFactor, double referenceTemperature);

// Global instrument: Internal_Temperature - ReferenceTemperature.
double GlobalDetectorTemperature(double internalTemperature, double referenceTemperature);

}  // namespace retrieval
