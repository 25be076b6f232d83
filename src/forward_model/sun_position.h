// The sun's position for one raw row at the instrument's site.
#pragma once

#include "records/records.h"
#include "records/row_inputs.h"

namespace forward_model {

// From the row's Timestamp (wall-clock time of its own zone, whole seconds),
// Timezone, Pressure (kPa) and External_Temperature (degC) in data and the
// site in loc, computes the solar position and writes Elevation (refraction-
// corrected, degrees), Azimuth (eastward from north, degrees) and Airmass
// (1 / cos zenith) of data and the Earth-Sun distance R (AU) of inputs.
// When the solar position algorithm rejects an input (e.g. a time-zone
// offset beyond 18 h), Elevation and Azimuth become -1 and nothing else
// changes, so the row is treated as one without sun. Returns whether the
// position was computed (and Airmass written).
bool getSolarPosition(const records::GeoLocation& loc, records::RowInputs& inputs, records::ProcessedData& data);

}  // namespace forward_model
