// The coordinates of the NetCDF day: the dimensions time (one per summary
// row) and wavelength (the 1 nm grid, 280-4000 nm), the variables time (UTC)
// and wavelength, the station's position lat, lon, alt and its identifier
// station_id (cf_role timeseries_id: a CF-1.8 single time series), and the
// scalar coordinate wavelength_<nm> of each single-wavelength AOD (CF 5.7).
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "instrument/instrument.h"
#include "netcdf/netcdf_file.h"
#include "reading/station.h"

namespace netcdf {

struct Coordinates {
    int timeDim = -1, waveDim = -1;
    int time = -1, wavelength = -1, lat = -1, lon = -1, alt = -1, station = -1;
    std::string stationId;
    std::vector<std::pair<int, double>> aodWavelengths;  // wavelength_<nm> and its value, nm
};

// In define mode: the dimensions, the time and wavelength coordinates and
// the station's.
Coordinates DefineCoordinates(NcFile& f, std::size_t rows, const reading::Station& station);

// In define mode: wavelength_<nm> of the AOD variable aodName, with a comment
// that says whether nm lies within the instrument's aerosol channels
// (interpolated) or outside them (extrapolated); added to c.
void DefineAodWavelength(NcFile& f, Coordinates& c, const std::string& nm, const std::string& aodName,
                         const instrument::Instrument& instrument);

// In data mode: the coordinates' values.
void PutCoordinates(NcFile& f, const Coordinates& c, const reading::Station& station);

}  // namespace netcdf
