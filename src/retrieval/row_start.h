// The steps the two row drivers share (and the instrument simulator and the
// Langley calibration with them).
#pragma once

#include "instrument/instrument.h"
#include "raw_input/raw_validation.h"
#include "records/error.h"
#include "records/records.h"
#include "records/vmet.h"
#include "reference_data/reference_data.h"

namespace retrieval {

// Copies the checked row's housekeeping values into processedData
// (Internal_Humidity from the single humidity of an instrument with one
// humidity sensor) and computes the solar position into processedData and
// inputs.R; an implausible row gets Elevation and Azimuth -1 instead. Airmass
// is written only when the solar position was computed.
void startRow(const raw_input::CheckedRow& row, const records::GeoLocation& loc,
              const instrument::Instrument& instrument, records::RowInputs& inputs,
              records::ProcessedData& processedData);

// Instrument set-up of a usable row: the instrument's channels and filters,
// its detector temperature, its silicon detector table (setup.Si_responsivity),
// the site altitude and station pressure, the grid and initial arrays, and
// the channel classification. A filter curve the instrument needs but the
// tables lack is returned as an error.
records::MaybeError setUpInstrument(records::Vmet& vmet, const records::RawData& rawData,
                                    const records::Calibration& calibration, const records::GeoLocation& loc,
                                    const instrument::Instrument& instrument,
                                    const reference_data::ReferenceTables& tables);

// Irr_1200 and Irr_4000 from the finished spectrum: 280-1200 nm and 280-4000 nm.
void broadbandIrradiance(records::ProcessedData& processedData);

}  // namespace retrieval
