/*
 * Defines the coordinate variables of a NetCDF day and later fills all of them but time.
 * DefineCoordinates creates the dimensions first, because the variables are defined on them, and
 * collects the ids in a Coordinates object. DefineAodWavelength adds one scalar per AOD wavelength
 * to that object, and PutCoordinates reads it to know where each value goes. The define functions
 * must run before the file leaves define mode and PutCoordinates after it; the time values are
 * left to the caller.
 */
#include "netcdf/day_coordinates.h"

#include <span>
#include <string_view>

#include <fmt/format.h>

#include "reading/spectrum_reader.h"

namespace netcdf {

namespace {

// Wavelengths (nm) at and above which a channel measures the water vapour
// band near 940 nm rather than aerosol.
constexpr double kWaterVapourChannelNm = 900;

// The span (nm) of the channels that carry the aerosol spectrum: every
// channel below the water vapour band.
std::pair<double, double> aerosolChannelSpan(const instrument::Instrument& instrument) {
    // Zero stands for "no channel seen yet", which works because wavelengths are positive.
    // Channels at 412, 862 and 940 nm give {412, 862}, since 940 is skipped. With no channel below
    // the limit the result is {0, 0}, and a positive wavelength then counts as outside the span.
    double lo = 0, hi = 0;
    for (double nm : instrument.channels) {
        if (nm >= kWaterVapourChannelNm) continue;
        if (lo == 0 || nm < lo) lo = nm;
        if (nm > hi) hi = nm;
    }
    return {lo, hi};
}

// The units fix the values as seconds since 1970 in UTC, so whoever fills this variable must pass
// UTC seconds and not station clock time.
void defineTime(NcFile& f, Coordinates& c) {
    c.time = f.Var("time", NC_DOUBLE, {c.timeDim});
    f.Text(c.time, "units", "seconds since 1970-01-01 00:00:00");
    f.Text(c.time, "calendar", "standard");
    f.Text(c.time, "standard_name", "time");
    f.Text(c.time, "long_name", "time of the measurement (UTC), from the site clock and its time zone");
    f.Text(c.time, "axis", "T");
    f.Text(c.time, "coverage_content_type", "coordinate");
    f.Text(c.time, "comment",
           "UTC. The file holds one day of the station clock (local standard time, offset in time_zone), so its "
           "rows can span two UTC dates.");
}

void defineWavelength(NcFile& f, Coordinates& c) {
    c.wavelength = f.Var("wavelength", NC_DOUBLE, {c.waveDim});
    f.Text(c.wavelength, "units", "nm");
    f.Text(c.wavelength, "standard_name", "radiation_wavelength");
    f.Text(c.wavelength, "long_name", "wavelength of the 1 nm grid");
    f.Text(c.wavelength, "coverage_content_type", "coordinate");
}

void defineSite(NcFile& f, Coordinates& c) {
    struct Site {
        int* var;
        const char* name;
        const char* units;
        const char* standard;
    };
    // Each entry points at the field of c that receives the variable id, so one loop defines all
    // three. The empty dimension list makes them scalars.
    for (const Site& s : {Site{&c.lat, "lat", "degrees_north", "latitude"},
                          Site{&c.lon, "lon", "degrees_east", "longitude"}, Site{&c.alt, "alt", "m", "altitude"}}) {
        *s.var = f.Var(s.name, NC_DOUBLE, {});
        f.Text(*s.var, "units", s.units);
        f.Text(*s.var, "standard_name", s.standard);
        f.Text(*s.var, "long_name", std::string("station ") + s.standard + " (user_settings.ini)");
        f.Text(*s.var, "coverage_content_type", "coordinate");
        if (std::string_view(s.name) == "alt") f.Text(*s.var, "positive", "up");
    }
}

// The station identifier of the single time series (CF-1.8 9.2, H.2.3).
void defineStation(NcFile& f, Coordinates& c, const reading::Station& station) {
    // The dimension is sized to exactly this text, with no room for a terminating null. The text
    // is kept in c so that PutCoordinates writes the same characters the dimension was made for.
    c.stationId = station.metadata.Get("station_id");
    const int idLength = f.Dim("station_id_length", c.stationId.size());
    c.station = f.Var("station_id", NC_CHAR, {idLength});
    f.Text(c.station, "cf_role", "timeseries_id");
    f.Text(c.station, "long_name", "station identifier (station_metadata.ini)");
    f.Text(c.station, "coverage_content_type", "referenceInformation");
}

}  // namespace

Coordinates DefineCoordinates(NcFile& f, std::size_t rows, const reading::Station& station) {
    Coordinates c;
    c.timeDim = f.Dim("time", rows);
    c.waveDim = f.Dim("wavelength", reading::kGridPoints);
    defineTime(f, c);
    defineWavelength(f, c);
    defineSite(f, c);
    defineStation(f, c, station);
    return c;
}

void DefineAodWavelength(NcFile& f, Coordinates& c, const std::string& nm, const std::string& aodName,
                         const instrument::Instrument& instrument) {
    // nm serves as text in the variable name and as a number for the value, so it must begin with
    // a number: std::stod throws on anything else.
    const int w = f.Var("wavelength_" + nm, NC_DOUBLE, {});
    f.Text(w, "units", "nm");
    f.Text(w, "standard_name", "radiation_wavelength");
    f.Text(w, "long_name", "wavelength of " + aodName);
    f.Text(w, "coverage_content_type", "coordinate");
    const auto [lo, hi] = aerosolChannelSpan(instrument);
    const double at = std::stod(nm);
    // The limits count as inside. With channels from 412 to 862 nm, 412 is described as
    // interpolated and 1020 as extrapolated.
    f.Text(w, "comment",
           at < lo || at > hi
               ? fmt::format("{} nm lies outside the aerosol channels ({:g}-{:g} nm): {} is extrapolated "
                             "along the fitted aerosol spectrum, not measured",
                             nm, lo, hi, aodName)
               : fmt::format("{} nm lies within the aerosol channels ({:g}-{:g} nm): {} is interpolated "
                             "by the fitted aerosol spectrum",
                             nm, lo, hi, aodName));
    // The value cannot be written in define mode, so it is kept with its id until PutCoordinates
    // runs on the same c.
    c.aodWavelengths.emplace_back(w, std::stod(nm));
}

void PutCoordinates(NcFile& f, const Coordinates& c, const reading::Station& station) {
    // Spectral rows without a spectrum stay at the fill value.
    std::vector<double> wavelengths(reading::kGridPoints);
    // The grid has 1 nm steps, so the index is the distance from the first wavelength: from 280
    // nm, j = 220 gives 500 nm.
    for (std::size_t j = 0; j < reading::kGridPoints; ++j)
        wavelengths[j] = reading::kFirstWavelengthNm + static_cast<double>(j);
    f.Put(c.wavelength, wavelengths);
    // A scalar variable takes one value, so each field is passed as a span of length one.
    f.Put(c.lat, std::span<const double>(&station.site.Latitude, 1));
    f.Put(c.lon, std::span<const double>(&station.site.Longitude, 1));
    f.Put(c.alt, std::span<const double>(&station.site.Altitude, 1));
    for (const auto& [var, nm] : c.aodWavelengths) f.Put(var, std::span<const double>(&nm, 1));
    f.PutText(c.station, c.stationId);
}

}  // namespace netcdf
