#include "netcdf/netcdf_day.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include "reading/column_metadata.h"
#include "reading/spectrum_reader.h"
#include "records/version.h"
#include "screening/cloud_screening.h"
#include "screening/screening_description.h"

namespace netcdf {

namespace {

// Wavelengths (nm) at and above which a channel measures the water vapour
// band near 940 nm rather than aerosol.
constexpr double kWaterVapourChannelNm = 900;

// CF-1.8 ancillary_variables of a data variable: the variables that qualify
// each of its values, space-separated. Every measured or retrieved quantity
// has the row's quality flags; more names (e.g. an uncertainty variable) may
// follow in the list.
std::vector<std::string> ancillaryVariables(const reading::ColumnMetadata& m) {
    std::vector<std::string> names;
    if (m.coverageContentType == "physicalMeasurement" || m.coverageContentType == "modelResult")
        names.emplace_back(reading::kFlagsVariable);
    return names;
}

std::string joined(const std::vector<std::string>& words, std::string_view separator) {
    std::string text;
    for (const auto& w : words) text += (text.empty() ? "" : std::string(separator)) + w;
    return text;
}

// ISO 8601 duration of whole seconds, e.g. "PT10H32M" or "PT60S".
std::string isoDuration(double seconds) {
    auto left = static_cast<long long>(std::llround(seconds < 0 ? 0 : seconds));
    const long long hours = left / 3600;
    left %= 3600;
    const long long minutes = left / 60;
    left %= 60;
    std::string text = "PT";
    if (hours) text += fmt::format("{}H", hours);
    if (minutes) text += fmt::format("{}M", minutes);
    if (left || text == "PT") text += fmt::format("{}S", left);
    return text;
}

// The typical step between rows: the median of the positive steps, 0 with fewer than two rows.
double medianStep(const std::vector<reading::SummaryRow>& rows) {
    std::vector<double> steps;
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (rows[i].utcSeconds > rows[i - 1].utcSeconds) steps.push_back(rows[i].utcSeconds - rows[i - 1].utcSeconds);
    if (steps.empty()) return 0;
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2), steps.end());
    return steps[steps.size() / 2];
}

// The product's name: its published file name up to ".nc" (the file is
// written through a temporary file first, whose name says nothing).
std::string productName(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    return name.substr(0, name.find(".nc"));
}

// The span (nm) of the channels that carry the aerosol spectrum: every
// channel below the water vapour band.
std::pair<double, double> aerosolChannelSpan(const instrument::Instrument& instrument) {
    double lo = 0, hi = 0;
    for (double nm : instrument.channels) {
        if (nm >= kWaterVapourChannelNm) continue;
        if (lo == 0 || nm < lo) lo = nm;
        if (nm > hi) hi = nm;
    }
    return {lo, hi};
}

void describe(NcFile& f, int var, const reading::ColumnMetadata& m) {
    if (!m.units.empty()) f.Text(var, "units", m.units);
    f.Text(var, "long_name", m.longName);
    if (!m.standardName.empty()) f.Text(var, "standard_name", m.standardName);
    f.Text(var, "coverage_content_type", m.coverageContentType);
    f.Text(var, "coordinates", reading::kSiteCoordinates);
    const auto ancillary = ancillaryVariables(m);
    if (!ancillary.empty()) f.Text(var, "ancillary_variables", joined(ancillary, " "));
}

}  // namespace

NetcdfDay::NetcdfDay(const std::filesystem::path& path, const reading::Station& station, const products_day::DaySeries& day,
                     const std::vector<std::string>& spectrumHeader, const std::string& sources,
                     const std::string& name)
    : file_(path, name) {
    auto& f = file_;
    const std::size_t rows = day.summary.rows.size();
    const int timeDim = f.Dim("time", rows);
    const int waveDim = f.Dim("wavelength", reading::kGridPoints);

    time_ = f.Var("time", NC_DOUBLE, {timeDim});
    f.Text(time_, "units", "seconds since 1970-01-01 00:00:00");
    f.Text(time_, "calendar", "standard");
    f.Text(time_, "standard_name", "time");
    f.Text(time_, "long_name", "time of the measurement (UTC), from the site clock and its time zone");
    f.Text(time_, "axis", "T");
    f.Text(time_, "coverage_content_type", "coordinate");
    f.Text(time_, "comment",
           "UTC. The file holds one day of the station clock (local standard time, offset in time_zone), so its "
           "rows can span two UTC dates.");

    wavelength_ = f.Var("wavelength", NC_DOUBLE, {waveDim});
    f.Text(wavelength_, "units", "nm");
    f.Text(wavelength_, "standard_name", "radiation_wavelength");
    f.Text(wavelength_, "long_name", "wavelength of the 1 nm grid");
    f.Text(wavelength_, "coverage_content_type", "coordinate");

    struct Site {
        int* var;
        const char* name;
        const char* units;
        const char* standard;
        double value;
    };
    for (const Site& s : {Site{&lat_, "lat", "degrees_north", "latitude", station.site.Latitude},
                          Site{&lon_, "lon", "degrees_east", "longitude", station.site.Longitude},
                          Site{&alt_, "alt", "m", "altitude", station.site.Altitude}}) {
        *s.var = f.Var(s.name, NC_DOUBLE, {});
        f.Text(*s.var, "units", s.units);
        f.Text(*s.var, "standard_name", s.standard);
        f.Text(*s.var, "long_name", std::string("station ") + s.standard + " (user_settings.ini)");
        f.Text(*s.var, "coverage_content_type", "coordinate");
        if (std::string_view(s.name) == "alt") f.Text(*s.var, "positive", "up");
    }

    // The station identifier of the single time series (CF-1.8 9.2, H.2.3).
    const reading::StationMetadata& meta = station.metadata;
    stationId_ = meta.Get("station_id");
    const int idLength = f.Dim("station_id_length", stationId_.size());
    station_ = f.Var("station_id", NC_CHAR, {idLength});
    f.Text(station_, "cf_role", "timeseries_id");
    f.Text(station_, "long_name", "station identifier (station_metadata.ini)");
    f.Text(station_, "coverage_content_type", "referenceInformation");

    const auto& header = day.summary.header;
    summaryVars_.assign(header.size(), -1);
    summaryMissing_.assign(header.size(), false);
    for (std::size_t c = 1; c < header.size(); ++c) {
        const auto m = reading::SummaryColumnMetadata(header[c]);
        summaryVars_[c] = f.Var(m.name, NC_DOUBLE, {timeDim});
        f.Double(summaryVars_[c], "_FillValue", NAN);
        describe(f, summaryVars_[c], m);
        if (m.standardName == "atmosphere_optical_thickness_due_to_ambient_aerosol_particles") {
            // The wavelength of a single-wavelength AOD as a scalar coordinate (CF 5.7).
            const std::string nm = m.name.substr(m.name.find('_') + 1);
            const int w = f.Var("wavelength_" + nm, NC_DOUBLE, {});
            f.Text(w, "units", "nm");
            f.Text(w, "standard_name", "radiation_wavelength");
            f.Text(w, "long_name", "wavelength of " + m.name);
            f.Text(w, "coverage_content_type", "coordinate");
            const auto [lo, hi] = aerosolChannelSpan(station.instrument);
            const double at = std::stod(nm);
            f.Text(w, "comment",
                   at < lo || at > hi
                       ? fmt::format("{} nm lies outside the aerosol channels ({:g}-{:g} nm): {} is extrapolated "
                                     "along the fitted aerosol spectrum, not measured",
                                     nm, lo, hi, m.name)
                       : fmt::format("{} nm lies within the aerosol channels ({:g}-{:g} nm): {} is interpolated "
                                     "by the fitted aerosol spectrum",
                                     nm, lo, hi, m.name));
            f.Text(summaryVars_[c], "coordinates", std::string(reading::kSiteCoordinates) + " wavelength_" + nm);
            aodWavelengths_.emplace_back(w, std::stod(nm));
        }
        f.Text(summaryVars_[c], "source", "daily summary column \"" + header[c] + "\"");
        summaryMissing_[c] = m.minusOneIsMissing;
    }
    if (day.summary.Column("Air mass") == header.size()) {
        airMass_ = f.Var("air_mass", NC_DOUBLE, {timeDim});
        f.Double(airMass_, "_FillValue", NAN);
        describe(f, airMass_,
                 {"air_mass", "1", "relative optical air mass, 1/sin(elevation)", "", true, "auxiliaryInformation"});
    }

    if (station.direct) {  // the global instrument retrieves no AOD
        angstrom_ = f.Var("angstrom_exponent", NC_DOUBLE, {timeDim});
        f.Double(angstrom_, "_FillValue", NAN);
        describe(
            f, angstrom_,
            {"", "1",
             "Angstrom exponent, least squares of ln AOD against ln wavelength over 412-862 nm of the spectral AOD",
             "angstrom_exponent_of_ambient_aerosol_in_air", true});
    }

    uncertainty_.Define(f, timeDim, header, summaryVars_, angstrom_, station.direct);

    flags_ = f.Var(reading::kFlagsVariable, NC_INT, {timeDim});
    f.Text(flags_, "long_name", "quality flags, one bit per test; 0: screened (no test failed)");
    f.Text(flags_, "standard_name", "status_flag");
    f.Text(flags_, "coverage_content_type", "qualityInformation");
    f.Ints(flags_, "flag_masks", screening::FlagMasks());
    f.Text(flags_, "flag_meanings", screening::FlagMeanings());
    f.Text(flags_, "comment", screening::ScreeningComment(station.direct));
    f.Text(flags_, "coordinates", reading::kSiteCoordinates);

    spectrumVars_.assign(spectrumHeader.size(), -1);
    spectrumMissing_.assign(spectrumHeader.size(), false);
    for (std::size_t c = 0; c < spectrumHeader.size(); ++c) {
        const auto m = reading::SpectrumColumnMetadata(spectrumHeader[c], station.direct);
        spectrumVars_[c] = f.Var(m.name, NC_FLOAT, {timeDim, waveDim}, {1, reading::kGridPoints});
        f.Float(spectrumVars_[c], "_FillValue", NAN);
        describe(f, spectrumVars_[c], m);
        f.Text(spectrumVars_[c], "source", "spectrum file column \"" + spectrumHeader[c] + "\"");
        spectrumMissing_[c] = m.minusOneIsMissing;
    }

    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const std::string created = fmt::format("{:%Y-%m-%dT%H:%M:%SZ}", now);
    const std::string version(records::VersionText());
    const std::string kind = station.direct ? "direct" : "global";
    const std::string serial = std::to_string(station.serial);
    double first = NAN, last = NAN;
    if (rows > 0) {
        first = day.summary.rows.front().utcSeconds;
        last = day.summary.rows.back().utcSeconds;
    }
    const std::string stationName = meta.Get("station_name");
    const std::string references =
        "Reda and Andreas (2004, NREL/TP-560-34302): solar position; Smirnov et al. (2000, Remote Sens. Environ. "
        "73, 337-349) and Giles et al. (2019, Atmos. Meas. Tech. 12, 169-209): cloud screening; docs/outputs.md "
        "and docs/quality.md of the quillon sources: the variables and the screening" +
        (meta.Get("references").empty() ? std::string() : "; " + meta.Get("references"));
    std::string comment =
        "Times are UTC; the file holds one day of the station clock (" + day.date +
        ", local standard time, offset from UTC in time_zone), so a day's rows can span two UTC dates. Rows are "
        "never dropped: quality_flags says which rows are screened (0).";
    if (!meta.Get("comment").empty()) comment += " " + meta.Get("comment");
    const std::string acknowledgement = meta.Get("acknowledgement").empty()
                                            ? "Processed with quillon and varomet-products " + version + "."
                                            : meta.Get("acknowledgement");
    const std::string creatorInstitution =
        meta.Get("creator_institution").empty() ? meta.Get("institution") : meta.Get("creator_institution");
    const double span = rows ? last - first : 0;
    struct Attribute {
        const char* name;
        std::string value;
    };
    // CF-1.8 and ACDD-1.3 global attributes (docs/outputs.md lists them and
    // why the few left out are missing); the contacts and terms come from
    // station_metadata.ini.
    const bool reprocessed = !day.calibrationFilesOfDay.empty();
    std::vector<Attribute> attributes{
        {"Conventions", "CF-1.8, ACDD-1.3"},
        {"featureType", "timeSeries"},
        {"title",
         "Varomet " + kind + " solar spectral irradiance at " + stationName + " (SN" + serial + "), " + day.date},
        {"summary", spectrumHeader.empty()
                        ? "One-minute series of one day at a ground station (irradiance, retrievals, quality "
                          "flags) without the spectra (varomet-products --no-spectra)."
                    : station.direct
                        ? "One-minute direct normal solar spectra 280-4000 nm, spectral aerosol optical depth, "
                          "Angstrom exponent, total ozone, precipitable water and cloud-screening flags of one "
                          "day at a ground station."
                        : "One-minute global horizontal solar spectra 280-4000 nm and broadband global horizontal "
                          "irradiance of one day at a ground station. The global instrument retrieves no aerosol "
                          "optical depth, ozone or water vapour."},
        {"keywords", station.direct ? "solar spectral irradiance, direct normal irradiance, aerosol optical depth, "
                                      "Angstrom exponent, total column ozone, precipitable water vapour"
                                    : "solar spectral irradiance, global horizontal irradiance"},
        {"id", meta.Get("station_id") + "_" + productName(name.empty() ? path : std::filesystem::path(name))},
        {"naming_authority", meta.Get("naming_authority")},
        {"institution", meta.Get("institution")},
        {"project", meta.Get("project")},
        {"program", meta.Get("program")},
        {"license", meta.Get("license")},
        {"references", references},
        {"comment", comment},
        {"acknowledgement", acknowledgement},
        {"standard_name_vocabulary", "CF Standard Name Table v83"},
        {"creator_name", meta.Get("creator_name")},
        {"creator_type", meta.Get("creator_type")},
        {"creator_institution", creatorInstitution},
        {"creator_email", meta.Get("creator_email")},
        {"creator_url", meta.Get("creator_url")},
        {"publisher_name", meta.Publisher("name")},
        {"publisher_type", meta.Publisher("type")},
        {"publisher_institution", meta.Publisher("institution")},
        {"publisher_email", meta.Publisher("email")},
        {"publisher_url", meta.Publisher("url")},
        {"source", "Varomet " + kind + " instrument SN" + serial + ", processed by quillon"},
        {"platform", stationName + " (ground station " + meta.Get("station_id") + ")"},
        {"instrument", "Varomet " + kind},
        {"instrument_kind", kind},
        {"instrument_serial_number", serial},
        // A reprocessed day was calibrated with its own calibration files, not
        // with the station's current one that the folder holds a copy of.
        {"calibration_file", reprocessed ? fmt::format("{}", fmt::join(day.calibrationFilesOfDay, ", "))
                                         : station.calibrationFile},
        {"calibration_date", reprocessed ? std::string() : station.calibrationDate},
        {"atmparam_sha256", station.atmParamSha256},
        {"program_version", version},
        {"product_version", version},
        {"date_created", created},
        {"date_modified", created},
        {"date_issued", created},
        {"date_metadata_modified", created},
        {"history", created + " varomet-products " + version + ": " + sources},
        {"processing_level", day.processingLevel},
        {"cdm_data_type", "Station"},
        {"station_name", stationName},
        {"time_coverage_start", rows ? reading::IsoUtc(first) : ""},
        {"time_coverage_end", rows ? reading::IsoUtc(last) : ""},
        {"time_coverage_duration", isoDuration(span)},
        {"time_coverage_resolution", isoDuration(medianStep(day.summary.rows))},
        // A station is a point: WKT in EPSG:4326 axis order (latitude, longitude).
        {"geospatial_bounds", fmt::format("POINT ({} {})", station.site.Latitude, station.site.Longitude)},
        {"geospatial_bounds_crs", "EPSG:4326"},
        {"geospatial_bounds_vertical_crs", "EPSG:5829"},  // height above mean sea level, as user_settings.ini gives it
        {"geospatial_lat_units", "degrees_north"},
        {"geospatial_lon_units", "degrees_east"},
        {"geospatial_vertical_units", "m"},
        {"geospatial_vertical_positive", "up"},
    };
    for (const Attribute& a : attributes)
        if (!a.value.empty()) f.Text(NC_GLOBAL, a.name, a.value);
    if (!day.calibrationOfDay.empty()) f.Text(NC_GLOBAL, "calibration_of_day", day.calibrationOfDay);
    f.Double(NC_GLOBAL, "station_latitude", station.site.Latitude);
    f.Double(NC_GLOBAL, "station_longitude", station.site.Longitude);
    f.Double(NC_GLOBAL, "station_altitude", station.site.Altitude);
    for (const char* bound : {"geospatial_lat_min", "geospatial_lat_max"})
        f.Double(NC_GLOBAL, bound, station.site.Latitude);
    for (const char* bound : {"geospatial_lon_min", "geospatial_lon_max"})
        f.Double(NC_GLOBAL, bound, station.site.Longitude);
    for (const char* bound : {"geospatial_vertical_min", "geospatial_vertical_max"})
        f.Double(NC_GLOBAL, bound, station.site.Altitude);
    f.EndDefine();

    // Spectral rows without a spectrum stay at the fill value.
    std::vector<double> wavelengths(reading::kGridPoints);
    for (std::size_t j = 0; j < reading::kGridPoints; ++j) wavelengths[j] = reading::kFirstWavelengthNm + static_cast<double>(j);
    f.Put(wavelength_, wavelengths);
    f.Put(lat_, std::span<const double>(&station.site.Latitude, 1));
    f.Put(lon_, std::span<const double>(&station.site.Longitude, 1));
    f.Put(alt_, std::span<const double>(&station.site.Altitude, 1));
    for (const auto& [var, nm] : aodWavelengths_) f.Put(var, std::span<const double>(&nm, 1));
    f.PutText(station_, stationId_);
}

void NetcdfDay::PutSpectra(std::size_t row, const std::vector<std::vector<float>>& columns) {
    for (std::size_t c = 0; c < columns.size() && c < spectrumVars_.size(); ++c) {
        scratch_ = columns[c];
        if (spectrumMissing_[c])
            for (float& v : scratch_)
                if (v == -1.0f) v = NAN;
        file_.PutRow(spectrumVars_[c], row, scratch_);
    }
}

records::MaybeError NetcdfDay::Finish(const products_day::DaySeries& day) {
    const auto& rows = day.summary.rows;
    std::vector<double> series(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) series[i] = rows[i].utcSeconds;
    file_.Put(time_, series);
    for (std::size_t c = 1; c < summaryVars_.size(); ++c) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const double v = rows[i].values[c];
            series[i] = summaryMissing_[c] && v == -1 ? NAN : v;
        }
        file_.Put(summaryVars_[c], series);
    }
    if (airMass_ >= 0) file_.Put(airMass_, day.airMass);
    if (angstrom_ >= 0) file_.Put(angstrom_, day.angstrom);
    std::vector<int> flags(day.flags.begin(), day.flags.end());
    file_.Put(flags_, flags);
    uncertainty_.Put(file_, day.uncertainty);
    return file_.Close();
}

}  // namespace netcdf
