// The steps the two row drivers share (and the instrument simulator with them).
#pragma once

#include "records/error.h"
#include "records/records.h"
#include "records/vmet.h"

namespace retrieval {

enum class HumidityReport { SingleSensor, TwoSensors };

// Runs the plausibility test on rawData, copies the housekeeping values into
// processedData (Internal_Humidity from the instrument's single humidity for
// SingleSensor) and computes the solar position into processedData and
// vmet.R; an implausible row gets Elevation and Azimuth -1 instead. Returns
// whether the solar position was computed (and Airmass written).
bool startRow(records::RawData& rawData, const records::GeoLocation& loc, HumidityReport humidity,
              records::Vmet& vmet, records::ProcessedData& processedData);

// Instrument set-up of a usable row: channels and filters of the serial, the
// detector temperature of the instrument's law, the silicon detector table of
// the kind (vmet.Si_responsivity), the site altitude and station pressure, the
// grid and initial arrays, and the channel classification. A filter curve
// the instrument needs but the tables lack is returned as an error.
records::MaybeError setUpInstrument(records::Vmet& vmet, const records::RawData& rawData,
                                      const records::Calibration& calibration, const records::GeoLocation& loc);

// Irr_1200 and Irr_4000 from the finished spectrum: 280-1200 nm and 280-4000 nm.
void broadbandIrradiance(records::ProcessedData& processedData);

}  // namespace retrieval
