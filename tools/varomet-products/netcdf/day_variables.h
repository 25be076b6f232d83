// The per-row variables of the NetCDF day: one (time) double per summary
// column and one (time, wavelength) float32 per spectrum column, each with
// the column catalogue's attributes (variable_metadata.h); the air mass where
// the summary has no column of it, the Angstrom exponent and the quality
// flags with the screening's own description of itself.
#pragma once

#include <string>
#include <vector>

#include "day/day_series.h"
#include "netcdf/day_coordinates.h"
#include "netcdf/netcdf_file.h"
#include "netcdf/variable_metadata.h"
#include "reading/station.h"

namespace netcdf {

// The variables of a file's columns, column order, and whether quillon's -1
// stands for "missing" in each (then written as NaN).
struct ColumnVariables {
    std::vector<int> vars;  // -1: none (the summary's time stamp)
    std::vector<bool> missing;
};

// units, long_name, standard_name, coverage_content_type, coordinates and
// ancillary_variables of var.
void Describe(NcFile& f, int var, const VariableMetadata& m);

// In define mode: the summary's columns (from the second on; the time stamp
// is the time coordinate) with the scalar coordinate of each single-wavelength
// AOD (added to coordinates); *airMass: the air mass variable where the summary
// has no "Air mass" column, else -1.
ColumnVariables DefineSummaryVariables(NcFile& f, Coordinates& coordinates, const products_day::DaySeries& day,
                                       const reading::Station& station, int* airMass);

// In define mode: the Angstrom exponent (direct instrument).
int DefineAngstromExponent(NcFile& f, int timeDim);

// In define mode: the quality flags, their masks, meanings and the
// screening's comment (screening/screening_description.h).
int DefineQualityFlags(NcFile& f, int timeDim, bool direct);

// In define mode: the spectrum columns, compressed chunkRows time steps a chunk.
ColumnVariables DefineSpectra(NcFile& f, const Coordinates& coordinates, const std::vector<std::string>& header,
                              records::InstrumentKind kind, std::size_t chunkRows);

}  // namespace netcdf
