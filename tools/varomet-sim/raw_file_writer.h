// Raw data files as the instrument writes them: one file per date,
// "<YYYY-MM-DD>_VMET_Raw_Data_SN<serial>.csv", a header, then one row per
// measurement (direct: 6 voltages after the housekeeping values; global: 9).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "instrument/instrument.h"
#include "records/error.h"
#include "records/records.h"

namespace varometsim {

// The file name of a date's raw data: the serial right-aligned in the
// instrument's serial digits (3 direct, 4 global).
std::string RawDataFileName(const records::DateTime& date, const instrument::Instrument& instrument);

// Writes rows (in order) into folder, one file per date of their timestamps,
// replacing files of the same name. Numbers are written in their shortest
// exact decimal form, so the reader gets back the same doubles.
records::MaybeError WriteRawDataFiles(const std::filesystem::path& folder, const instrument::Instrument& instrument,
                                        const std::vector<records::RawData>& rows);

}  // namespace varometsim
