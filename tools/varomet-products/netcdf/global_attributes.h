// The global attributes of the NetCDF day, CF-1.8 and ACDD-1.3
// (docs/outputs.md lists them and why the few left out are missing): what
// the file is, who made it and on which terms (station_metadata.ini), its
// provenance (instrument, calibration, reference data, program, level) and
// the time and place it covers.
#pragma once

#include <string>

#include "day/day_series.h"
#include "netcdf/netcdf_file.h"
#include "reading/station.h"

namespace netcdf {

// What the attributes say of the file besides the station and the day.
struct FileDescription {
    std::string productName;  // the published file name up to ".nc", for the id
    bool spectra = true;      // the (time, wavelength) spectra are in the file
    std::string sources;      // the inputs, for the history
};

// In define mode: every global attribute (an empty text is left out).
void WriteGlobalAttributes(NcFile& f, const reading::Station& station, const products_day::DaySeries& day,
                           const FileDescription& file);

}  // namespace netcdf
