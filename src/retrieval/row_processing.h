// The row drivers: one checked raw row in, its results in a fresh ProcessedData.
#pragma once

#include "forward_model/row_context.h"
#include "raw_input/raw_validation.h"
#include "records/error.h"
#include "records/records.h"

namespace retrieval {

struct RowOutcome {
    bool available = false;  // a spectrum and its derived quantities were produced
    records::MaybeError error;
};

// Direct instrument. Fills processedData (a fresh record) with the
// housekeeping values and the solar position and, for a usable row, the
// direct normal spectrum, broadband irradiance, aerosol optical depths,
// ozone, water vapour, currents and Rayleigh transmittance. A row without
// spectrum gets -1 in its broadband values, ozone, water, AOD and currents.
// Airmass only when the solar position was computed; the other fields stay
// as they were.
RowOutcome ProcessDirectRawData(const raw_input::CheckedRow& row, const forward_model::RowContext& context,
                                records::ProcessedData& processedData);

// Global instrument, seven or nine channels. The solve uses the calibration
// factors divided by G_vmet_factor on a private copy: the caller's
// calibration is never changed. A usable row gets its spectrum, broadband
// irradiance, currents and Ratio_1550nm; a row without spectrum -1 in its
// broadband values and currents. O3, H2o, Aod and the direct spectra are
// never written.
RowOutcome ProcessGlobalRawData(const raw_input::CheckedRow& row, const forward_model::RowContext& context,
                                records::ProcessedData& processedData);

// One row solved on a record of its own: fields holds what the row driver
// wrote into a fresh record. Reads only the read-only context, so rows may
// be solved on several threads.
struct RowResult {
    RowOutcome outcome;
    records::ProcessedData fields;
};

// The row driver of the instrument's kind on a fresh record.
RowResult SolveRow(const raw_input::CheckedRow& row, const forward_model::RowContext& context);

}  // namespace retrieval
