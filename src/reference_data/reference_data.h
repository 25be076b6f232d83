// The reference tables, loaded once from atmParam.data beside the executable
// and then only read, by every row at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "records/atm_data.h"
#include "records/error.h"
#include "records/records.h"

namespace reference_data {

inline records::Data AtmData;
inline records::AtmosphericData atmosphericData;
inline records::Responses Responsivity;
inline records::Filter filter;

// The demonstration atmParam.data holds about 6 MB; an instrument's own file
// has the same tables at the same resolution. A file of more than 64 MiB is
// not an atmParam.data and is refused before it is read.
inline constexpr std::uintmax_t kMaxAtmParamBytes = 64u << 20;

// Decodes atmParam.data, fills the four records above and appends one row of
// twelve monthly ozone values to atmosphericData.MonthlyO3 per site. The
// tables are checked for what the given kind of instrument reads (the cloud
// tables IC and WC only for the global instrument).
records::MaybeError LoadData(const std::vector<double>& Latitude, const std::vector<double>& Longitude,
                               records::InstrumentKind kind);

// LoadData with the file at `path`, which must be a regular file of at most
// kMaxAtmParamBytes. A file that cannot be read or decoded, a table shorter
// than the model needs or a site outside the ozone maps is returned as an
// error, and then nothing is filled. Without a kind the tables of both kinds
// are checked.
records::MaybeError LoadDataFrom(const std::filesystem::path& path, const std::vector<double>& Latitude,
                                   const std::vector<double>& Longitude,
                                   records::InstrumentKind kind = records::InstrumentKind::Global);

}  // namespace reference_data
