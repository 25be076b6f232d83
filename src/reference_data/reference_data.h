// The reference tables, loaded once from atmParam.data beside the executable
// and then only read, by every row at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <variant>
#include <vector>

#include "records/atm_data.h"
#include "records/error.h"
#include "records/records.h"

namespace reference_data {

// The decoded file and its working copies, read-only once loaded and shared
// by every row (also rows solved side by side). filter views the curves in
// AtmData: the object is not copied, and a move points the views at the
// moved tables.
struct ReferenceTables {
    records::Data AtmData;                     // the file's content
    records::AtmosphericData atmosphericData;  // working absorption tables, the ozone climatology
    records::Responses Responsivity;           // detector responsivities
    records::Filter filter;                    // the twelve filter curves of AtmData

    ReferenceTables() = default;
    ReferenceTables(const ReferenceTables&) = delete;
    ReferenceTables& operator=(const ReferenceTables&) = delete;
    ReferenceTables(ReferenceTables&& other) noexcept;
    ReferenceTables& operator=(ReferenceTables&& other) noexcept;
};

using LoadedTables = std::variant<ReferenceTables, records::Error>;

// The demonstration atmParam.data holds about 6 MB; an instrument's own file
// has the same tables at the same resolution. A file of more than 64 MiB is
// not an atmParam.data and is refused before it is read.
inline constexpr std::uintmax_t kMaxAtmParamBytes = 64u << 20;

// Decodes atmParam.data into the reference tables, with one row of twelve
// monthly ozone values in atmosphericData.MonthlyO3 per site. The tables are
// checked for what the given kind of instrument reads (the cloud tables IC
// and WC only for the global instrument).
LoadedTables LoadData(const std::vector<double>& Latitude, const std::vector<double>& Longitude,
                      records::InstrumentKind kind);

// LoadData with the file at `path`, which must be a regular file of at most
// kMaxAtmParamBytes. A file that cannot be read or decoded, a table shorter
// than the model needs or a site outside the ozone maps is returned as an
// error. Without a kind the tables of both kinds are checked.
LoadedTables LoadDataFrom(const std::filesystem::path& path, const std::vector<double>& Latitude,
                          const std::vector<double>& Longitude, records::InstrumentKind kind = records::InstrumentKind::Global);

}  // namespace reference_data
