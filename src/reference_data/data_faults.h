// Data faults of atmParam.data and of the site, found once at load time so
// that no model step ever reads outside a table.
#pragma once

#include <cstdint>
#include <string_view>

#include "records/atm_data.h"
#include "records/error.h"
#include "records/records.h"

namespace reference_data {

// Checks every minimum table length the model relies on: filter curves and
// detector responsivities over every channel window of both instrument kinds,
// the extraterrestrial spectrum, the gas tables over their bands, the ozone
// temperature table, the water-vapour band model, the ozone maps and the
// cloud tables (these only for the global instrument, the only one whose
// cloud step reads them). The first fault is returned as "<source>: table
// <name> has <n> rows, at least <m> needed" or "... row <r> has <n> values, ...".
// Without a kind the tables of both kinds are checked.
records::MaybeError CheckTables(const records::Data& data, std::string_view source,
                                  records::InstrumentKind kind = records::InstrumentKind::Global);

// A cell of the monthly ozone maps: rows are 1 deg of latitude from -90 deg,
// columns 1.5 deg of longitude from -180 deg.
struct OzoneCell {
    std::int64_t row = 0;
    std::int64_t column = 0;
};

// Refuses a site that is not a finite point with latitude in [-90, 90] and
// longitude in [-180, 180] degrees (outside the ozone maps).
records::MaybeError CheckSite(double latitude, double longitude, std::string_view source);

// row = |-90 - trunc(lat + 0.5)|, column = |-120 - trunc(lon / 1.5 + 0.5)|,
// trunc toward zero; for a site accepted by CheckSite.
OzoneCell OzoneMapCell(double latitude, double longitude);

}  // namespace reference_data
