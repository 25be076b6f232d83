// The row drivers: one raw row in, its results in the caller's ProcessedData.
#pragma once

#include <cstdint>

#include "variables/error.h"
#include "variables/records.h"

namespace spectrumGenerator {

struct RowOutcome {
    bool available = false;  // a spectrum and its derived quantities were produced
    variables::MaybeError error;
};

// Direct instrument (serial below 1000). Validates rawData in place, fills
// processedData with the housekeeping values and the solar position and,
// for a usable row, the direct normal spectrum, broadband irradiance, aerosol
// optical depths, ozone, water vapour, currents and Rayleigh transmittance.
// A row without spectrum gets -1 in its broadband values, ozone, water,
// AOD and currents. Fields not named keep their previous values.
// currentVMET is the ozone-climatology site index (0).
RowOutcome ProcessDirectRawData(variables::RawData& rawData, const variables::Calibration& calibration,
                                const variables::GeoLocation& loc, variables::ProcessedData& processedData,
                                std::int64_t currentVMET);

// Global instrument (serial 1000 and above), seven or nine channels. The
// solve uses the calibration factors divided by G_vmet_factor on a private
// copy: the caller's calibration is never changed. A row without spectrum
// gets -1 in its broadband values and currents; O3, H2o and Aod are untouched.
RowOutcome ProcessGlobalRawData(variables::RawData& rawData, const variables::Calibration& calibration,
                                const variables::GeoLocation& loc, variables::ProcessedData& processedData,
                                std::int64_t currentVMET);

}  // namespace spectrumGenerator
