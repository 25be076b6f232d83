// What the outputs show of a row.
//
// Each row is solved on a fresh record and writes only the fields of its
// path. The outputs show every other field as an earlier row left it, also
// across the files of a run: the run's shown record is the previous one with
// the row's fields laid over it. Field by field:
//
//   Timestamp, Timezone, External_Temperature, Internal_Temperature,
//   External_Humidity, Internal_Humidity, Pressure, Elevation, Azimuth,
//   Irr_1200, Irr_4000, Channel_Current
//       the row's own, always (-1 where the row has no value);
//   Airmass
//       the row's own when its solar position was computed, else the earlier;
//   O3, H2o, Aod
//       direct: the row's own, always (-1 without a spectrum);
//       global: the earlier (the global instrument retrieves none of them);
//   Irr_spectrum
//       the row's own when it produced a spectrum, else the earlier;
//   Aod_spectrum, O3_spectrum, H2o_spectrum, Rayleigh_transmission
//       direct: the row's own when it produced a spectrum, else the earlier;
//       global: the earlier;
//   Ratio_1550nm
//       global: the row's own when it produced a spectrum, else the earlier;
//       direct: the earlier.
//
// A summary row reads only fields that every row of its kind sets, and a
// spectrum file is written only for a row that produced a spectrum, so what
// is carried over shows in no file; the rule keeps the shown record exactly
// as rows filling one record in turn leave it.
#pragma once

#include "records/instrument_kind.h"
#include "records/records.h"

namespace outputs {

struct RowPath {
    bool available = false;   // the row produced a spectrum
    bool positioned = false;  // its solar position was computed
};

// The record the outputs show after row: row's fields by the rule above,
// the rest taken from shown (the record shown for the row before).
records::ProcessedData ShownRow(records::ProcessedData&& shown, records::ProcessedData row,
                                records::InstrumentKind kind, RowPath path);

}  // namespace outputs
