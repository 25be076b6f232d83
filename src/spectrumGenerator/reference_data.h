// The reference tables, loaded once from atmParam.data beside the executable
// and then only read, by every row at once.
#pragma once

#include <filesystem>
#include <vector>

#include "variables/atm_data.h"
#include "variables/error.h"

namespace spectrumGenerator {

inline variables::Data AtmData;
inline variables::AtmosphericData atmosphericData;
inline variables::Responses Responsivity;
inline variables::Filter filter;

// Decodes atmParam.data, fills the four records above and appends one row of
// twelve monthly ozone values to atmosphericData.MonthlyO3 per site.
variables::MaybeError LoadData(const std::vector<double>& Latitude, const std::vector<double>& Longitude);

// LoadData with the file at `path`. A file that cannot be read or decoded,
// a table shorter than the model needs or a site outside the ozone maps is
// returned as an error, and then nothing is filled.
variables::MaybeError LoadDataFrom(const std::filesystem::path& path, const std::vector<double>& Latitude,
                                   const std::vector<double>& Longitude);

}  // namespace spectrumGenerator
