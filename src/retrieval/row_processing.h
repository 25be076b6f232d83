// The row drivers: one raw row in, its results in the caller's ProcessedData.
#pragma once

#include <cstdint>

#include "records/error.h"
#include "records/records.h"

namespace retrieval {

struct RowOutcome {
    bool available = false;   // a spectrum and its derived quantities were produced
    bool positioned = false;  // the solar position was computed (Airmass written)
    records::MaybeError error;
};

// Direct instrument (serial below 1000). Validates rawData in place, fills
// processedData with the housekeeping values and the solar position and,
// for a usable row, the direct normal spectrum, broadband irradiance, aerosol
// optical depths, ozone, water vapour, currents and Rayleigh transmittance.
// A row without spectrum gets -1 in its broadband values, ozone, water,
// AOD and currents. Fields not named keep their previous values.
// currentVMET is the ozone-climatology site index (0).
RowOutcome ProcessDirectRawData(records::RawData& rawData, const records::Calibration& calibration,
                                const records::GeoLocation& loc, records::ProcessedData& processedData,
                                std::int64_t currentVMET);

// Global instrument (serial 1000 and above), seven or nine channels. The
// solve uses the calibration factors divided by G_vmet_factor on a private
// copy: the caller's calibration is never changed. A row without spectrum
// gets -1 in its broadband values and currents; O3, H2o and Aod are untouched.
RowOutcome ProcessGlobalRawData(records::RawData& rawData, const records::Calibration& calibration,
                                const records::GeoLocation& loc, records::ProcessedData& processedData,
                                std::int64_t currentVMET);

// One row solved on a result record of its own, for a batch that solves rows
// side by side: fields holds what the row driver wrote into a fresh record.
struct RowResult {
    RowOutcome outcome;
    records::ProcessedData fields;
};

// The row driver of the calibration's kind on a fresh record. Reads only
// the read-only reference tables, so rows may be solved on several threads.
RowResult SolveRow(records::RawData rawData, const records::Calibration& calibration,
                   const records::GeoLocation& loc, std::int64_t currentVMET);

// Moves into run exactly the fields the row driver writes on the row's path
// (usable or not, positioned or not), so that run ends as the driver run on
// it in place leaves it: the other fields keep an earlier row's values. For
// rows solved without failure (a failure ends the batch).
void ApplyRowResult(RowResult&& row, bool direct, records::ProcessedData& run);

}  // namespace retrieval
