// The steps the two row drivers share (and the clear-sky model with them).
#pragma once

#include "forward_model/atmosphere_state.h"
#include "forward_model/row_context.h"
#include "instrument/instrument.h"
#include "raw_input/raw_validation.h"
#include "records/error.h"
#include "records/records.h"
#include "records/vmet.h"
#include "reference_data/reference_data.h"

namespace forward_model {

// Copies the checked row's housekeeping values into processedData
// (Internal_Humidity from the single humidity of an instrument with one
// humidity sensor) and computes the solar position into processedData and
// inputs.R; an implausible row gets Elevation and Azimuth -1 instead. Airmass
// is written only when the solar position was computed.
void startRow(const raw_input::CheckedRow& row, const records::GeoLocation& loc,
              const instrument::Instrument& instrument, records::RowInputs& inputs,
              records::ProcessedData& processedData);

// startRow on records of its own, for a caller that wants the row's
// housekeeping values and the sun's position without a solver record:
// geometry holds processed's Elevation and the Earth-Sun distance (0 when
// the position was not computed).
struct StartedRow {
    records::ProcessedData processed;
    Geometry geometry;
};
StartedRow StartRow(const raw_input::CheckedRow& row, const RowContext& context);

// Instrument set-up of a usable row: the instrument's channels and filters,
// its detector temperature (degC relative to the calibration's reference),
// its silicon detector table (setup.Si_responsivity), the site altitude, the
// grid and initial arrays (Am0 at inputs.R), and the channel classification. A
// filter curve the instrument needs but the tables lack is returned as an
// error.
records::MaybeError SetUpInstrumentFor(records::Vmet& vmet, double detectorTemperatureC,
                                       const records::GeoLocation& loc, const instrument::Instrument& instrument,
                                       const reference_data::ReferenceTables& tables);

// SetUpInstrumentFor the row's detector temperature by the instrument's law,
// and the row's station pressure.
records::MaybeError setUpInstrument(records::Vmet& vmet, const records::RawData& rawData,
                                    const records::Calibration& calibration, const records::GeoLocation& loc,
                                    const instrument::Instrument& instrument,
                                    const reference_data::ReferenceTables& tables);

// Irr_1200 and Irr_4000 from the finished spectrum: 280-1200 nm and 280-4000 nm.
void broadbandIrradiance(records::ProcessedData& processedData);

}  // namespace forward_model
