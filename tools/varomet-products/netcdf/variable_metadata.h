// What a column of quillon's outputs becomes in the NetCDF day: the column
// catalogue's entry (outputs/column_catalogue.h) as the variable's name and
// attributes, or, for a header the catalogue does not know (a file quillon
// did not write), a name made from the header's text, no units, and -1 kept
// as a value in a summary column.
#pragma once

#include <string>
#include <string_view>

#include "outputs/column_catalogue.h"
#include "records/instrument_kind.h"

namespace netcdf {

// The station variable (cf_role timeseries_id) is a coordinate of every
// per-row variable of the single time series (CF-1.8 H.2.3).
inline constexpr const char* kSiteCoordinates = "lat lon alt station_id";
// The row's quality flags, an ancillary variable of every measured or
// retrieved quantity.
inline constexpr const char* kFlagsVariable = "quality_flags";

struct VariableMetadata {
    std::string name;  // NetCDF variable name
    std::string units;
    std::string longName;
    std::string standardName;  // empty: none
    bool minusOneIsMissing = false;
    std::string coverageContentType = "physicalMeasurement";
};

// The metadata of a catalogue column.
VariableMetadata MetadataOf(const outputs::ColumnEntry& entry);

// The metadata of a daily-summary column of an instrument of kind.
VariableMetadata SummaryVariable(std::string_view header, records::InstrumentKind kind);

// The metadata of a spectrum-file column of an instrument of kind.
VariableMetadata SpectrumVariable(std::string_view header, records::InstrumentKind kind);

}  // namespace netcdf
