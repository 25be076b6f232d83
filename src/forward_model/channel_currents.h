// From channel voltages to photocurrents, the usability of a row and the
// detector temperature that drives the responsivity correction.
//
// Voltages in mV, temperatures in degC. The functions take plain values so
// that the row drivers store their results in the solver record.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "instrument/instrument.h"
#include "records/records.h"

namespace forward_model {

// Direct instrument: I = (V / 75) * AdcSlope + AdcIntercept for the first
// channels voltages (divide, multiply, add in this order).
std::vector<double> DirectChannelCurrents(std::span<const double> voltages, double adcSlope, double adcIntercept,
                                          std::size_t channels);

// Global instrument: I = V / gain, one current per gain (channel order).
std::vector<double> GlobalChannelCurrents(std::span<const double> gains, std::span<const double> voltages);

// One current per channel of the instrument, by its conversion.
std::vector<double> ChannelCurrents(const instrument::Instrument& instrument, std::span<const double> voltages,
                                    const records::Calibration& calibration);

// A row is usable (gets a spectrum) when no current lies below the threshold
// and the sun is not below the horizon. NaN is below nothing.
bool IsUsableRow(std::span<const double> currents, double currentThreshold, double elevation);

// Detector temperature relative to the calibration's reference, direct
// instrument: Internal_Temperature * It1CalibrationFactor - ReferenceTemperature.
// With coldAmbient (serials 123 to 133, which read their detector badly in the
// cold), below 2 degC ambient the detector is taken as ambient + 2 degC, no
// reference subtracted.
double DirectDetectorTemperature(bool coldAmbient, double internalTemperature, double externalTemperature,
                                 double it1CalibrationFactor, double referenceTemperature);

// Global instrument: Internal_Temperature - ReferenceTemperature.
double GlobalDetectorTemperature(double internalTemperature, double referenceTemperature);

// The detector temperature of a row by the instrument's law.
double DetectorTemperature(instrument::DetectorTemperatureLaw law, const records::RawData& rawData,
                           const records::Calibration& calibration);

}  // namespace forward_model
