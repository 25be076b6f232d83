// The daily summary file of one raw data file:
//   <executable folder>/Processed Data/<Direct|Global>/daily summary files/
//     <year>-<MM>-<DD>_VMET_Data_SN<serial>.csv
// dated by the last row of the raw file, replaced on every write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "instrument/instrument.h"
#include "outputs/csv_writer.h"
#include "records/error.h"

namespace outputs {

// The summary file's path below base (the executable's folder).
std::filesystem::path SummaryFilePath(const std::filesystem::path& base, std::int64_t year, std::int64_t month,
                                      std::int64_t day, const instrument::Instrument& instrument);

// Writes the table below base, creating the folders; the file is flushed to
// disk before the raw file it summarises is archived.
records::MaybeError StoreSummaryDataIn(const std::filesystem::path& base, std::int64_t year, std::int64_t month,
                                         std::int64_t day, const instrument::Instrument& instrument,
                                         const std::vector<CsvRow>& data);

// The same below the executable's folder.
records::MaybeError storeSummaryData(std::int64_t year, std::int64_t month, std::int64_t day,
                                       const instrument::Instrument& instrument, const std::vector<CsvRow>& data);

}  // namespace outputs
