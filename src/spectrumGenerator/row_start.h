// The first steps of both row drivers.
#pragma once

#include "variables/records.h"
#include "variables/vmet.h"

namespace spectrumGenerator {

enum class HumidityReport { SingleSensor, TwoSensors };

// Runs the plausibility test on rawData, copies the housekeeping values into
// processedData (Internal_Humidity from the instrument's single humidity for
// SingleSensor) and computes the solar position into processedData and
// vmet.R; an implausible row gets Elevation and Azimuth -1 instead.
void startRow(variables::RawData& rawData, const variables::GeoLocation& loc, HumidityReport humidity,
              variables::Vmet& vmet, variables::ProcessedData& processedData);

// Irr_1200 and Irr_4000 from the finished spectrum: 280-1200 nm and 280-4000 nm.
void broadbandIrradiance(variables::ProcessedData& processedData);

}  // namespace spectrumGenerator
