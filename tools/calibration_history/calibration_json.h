// A calibration as the instrument's JSON file, the format
// station::ReadCalibrationFile reads (numbers in their shortest exact
// decimal form, so that reading the text back gives the same doubles).
#pragma once

#include <string>

#include "records/records.h"

namespace calibration_history {

std::string CalibrationJson(const records::Calibration& calibration);

}  // namespace calibration_history
