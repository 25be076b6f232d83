// The instruments of the demonstration station at Golden, Colorado: the
// direct SN120 and the nine-channel global SN1012, as the demonstration and
// the tests of the forward model and the simulator take them.
#pragma once

#include "records/records.h"

namespace testsupport {

inline const records::GeoLocation kGolden{39.74, -105.18, 1650, 0};

inline records::Calibration DirectCalibration() {
    records::Calibration cal;
    cal.SerialNumber = 120;
    cal.AdcSlope = 1.02;
    cal.AdcIntercept = 0.001;
    cal.It1CalibrationFactor = 1;
    cal.ReferenceTemperature = 25;
    cal.TempCoefficients = {0.02, 0.01, 0.01, 0.01, 0.02, 0.05};
    cal.CalibrationFactors = {1.05, 0.97, 1.0, 1.02, 0.95, 1.1};
    return cal;
}

inline records::Calibration GlobalCalibration() {
    records::Calibration cal;
    cal.SerialNumber = 1012;
    cal.ReferenceTemperature = 25;
    cal.TempCoefficients = {0.0005, 0.0003, 0.0002, 0.0002, 0.0002, 0.0003, 0.0005, 0.0008, 0.001};
    cal.CalibrationFactors = {40, 12, 7, 6.5, 8.5, 7.5, 10, 11, 9};
    return cal;
}

}  // namespace testsupport
