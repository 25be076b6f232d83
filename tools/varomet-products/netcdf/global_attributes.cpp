/*
 * Composes the global attributes of a NetCDF day and writes them. Four builders return lists of
 * name and text: what the file is, who is credited, where the data come from, and what time and
 * place they cover. WriteGlobalAttributes runs through the lists in that order and drops empty
 * texts, so the builders can pass on metadata that is not set without testing it. The numeric
 * attributes and the day's calibration texts are written directly afterwards. The file must still
 * be in define mode.
 */
#include "netcdf/global_attributes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include "records/version.h"

namespace netcdf {

namespace {

// The name is a bare pointer, so it must be a string literal or otherwise outlive the list. The
// value is owned and may be built on the spot.
struct Attribute {
    const char* name;
    std::string value;
};
using Attributes = std::vector<Attribute>;

// ISO 8601 duration of whole seconds, e.g. "PT10H32M" or "PT60S".
std::string isoDuration(double seconds) {
    // Negative input counts as 0 and the rest is rounded to whole seconds: 3725.4 becomes 3725,
    // which splits into 1 hour, 2 minutes and 5 seconds, "PT1H2M5S". The input must be finite,
    // since NaN has no meaningful integer value.
    auto left = static_cast<long long>(std::llround(seconds < 0 ? 0 : seconds));
    const long long hours = left / 3600;
    left %= 3600;
    const long long minutes = left / 60;
    left %= 60;
    std::string text = "PT";
    if (hours) text += fmt::format("{}H", hours);
    if (minutes) text += fmt::format("{}M", minutes);
    // Parts that are zero are left out, so 60 seconds gives "PT1M". Seconds are still written when
    // nothing else was, because "PT" alone is not a valid duration: 0 gives "PT0S".
    if (left || text == "PT") text += fmt::format("{}S", left);
    return text;
}

// The typical step between rows: the median of the positive steps, 0 with fewer than two rows.
double medianStep(const std::vector<reading::SummaryRow>& rows) {
    std::vector<double> steps;
    // Repeated or backward times add no step, so they cannot pull the median down to zero or
    // below.
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (rows[i].utcSeconds > rows[i - 1].utcSeconds) steps.push_back(rows[i].utcSeconds - rows[i - 1].utcSeconds);
    if (steps.empty()) return 0;
    // Only the middle element is needed, so a full sort is avoided. Row times 0, 60, 120 and 420
    // give the steps 60, 60 and 300, and index 1 yields 60: a single gap does not change the
    // result. With an even count the upper middle step is taken, so 60 and 120 give 120.
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2), steps.end());
    return steps[steps.size() / 2];
}

// This word goes into the title, the source and the instrument attributes, so changing it changes
// all of them.
std::string kindOf(const reading::Station& station) { return station.direct ? "direct" : "global"; }

// What the file is: conventions, title, summary, keywords, identifier and terms.
Attributes identification(const reading::Station& station, const products_day::DaySeries& day,
                          const FileDescription& file) {
    const reading::StationMetadata& meta = station.metadata;
    // The summary text tests for missing spectra first, so a file without them gets the same text
    // for both instrument kinds. The id joins the station identifier and the product name, which
    // keeps the same day of two stations apart as long as their identifiers differ.
    return {
        {"Conventions", "CF-1.8, ACDD-1.3"},
        {"featureType", "timeSeries"},
        {"title", "Varomet " + kindOf(station) + " solar spectral irradiance at " + meta.Get("station_name") + " (SN" +
                      std::to_string(station.serial) + "), " + day.date},
        {"summary", !file.spectra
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
        {"id", meta.Get("station_id") + "_" + file.productName},
        {"naming_authority", meta.Get("naming_authority")},
        {"institution", meta.Get("institution")},
        {"project", meta.Get("project")},
        {"program", meta.Get("program")},
        {"license", meta.Get("license")},
    };
}

// Where the methods are published, the file's comment, and who made and
// publishes it: the contacts and terms come from station_metadata.ini.
Attributes credits(const reading::StationMetadata& meta, const std::string& date, const std::string& version) {
    // The station's own references follow the fixed ones, and the "; " is added only when there
    // are some, so the text never ends in a loose separator.
    const std::string references =
        "Reda and Andreas (2004, NREL/TP-560-34302): solar position; Smirnov et al. (2000, Remote Sens. Environ. "
        "73, 337-349) and Giles et al. (2019, Atmos. Meas. Tech. 12, 169-209): cloud screening; docs/outputs.md "
        "and docs/quality.md of the quillon sources: the variables and the screening" +
        (meta.Get("references").empty() ? std::string() : "; " + meta.Get("references"));
    std::string comment =
        "Times are UTC; the file holds one day of the station clock (" + date +
        ", local standard time, offset from UTC in time_zone), so a day's rows can span two UTC dates. Rows are "
        "never dropped: quality_flags says which rows are screened (0).";
    // The station's comment is added to the standard sentences, whereas its acknowledgement, just
    // below, replaces the default one entirely.
    if (!meta.Get("comment").empty()) comment += " " + meta.Get("comment");
    const std::string acknowledgement = meta.Get("acknowledgement").empty()
                                            ? "Processed with quillon and varomet-products " + version + "."
                                            : meta.Get("acknowledgement");
    // Without a creator institution the general institution is used, so both attributes then hold
    // the same text.
    const std::string creatorInstitution =
        meta.Get("creator_institution").empty() ? meta.Get("institution") : meta.Get("creator_institution");
    return {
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
    };
}

// What the data come from: the instrument, its calibration, the reference
// data, the program, the writing time and the data level.
Attributes provenance(const reading::Station& station, const products_day::DaySeries& day,
                      const std::string& version, const std::string& sources) {
    // The clock is read once, so the four date attributes and the history line carry the same
    // instant. Rounding down to whole seconds keeps fractions out of the text, and the Z suffix
    // fits because the system clock counts in UTC.
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const std::string created = fmt::format("{:%Y-%m-%dT%H:%M:%SZ}", now);
    const std::string kind = kindOf(station);
    const std::string serial = std::to_string(station.serial);
    const std::string stationName = station.metadata.Get("station_name");
    // Calibration files listed for the day itself mark it as reprocessed. Their joined names then
    // take the place of the station's file, and the station's calibration date is blanked because
    // it belongs to a different calibration; the blank text is dropped on writing.
    const bool reprocessed = !day.calibrationFilesOfDay.empty();
    return {
        {"source", "Varomet " + kind + " instrument SN" + serial + ", processed by quillon"},
        {"platform", stationName + " (ground station " + station.metadata.Get("station_id") + ")"},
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
    };
}

// The time and place the file covers.
Attributes coverage(const reading::Station& station, const products_day::DaySeries& day) {
    // The rows are taken to be in time order: start and end come from the first and last row, not
    // from a search for the extremes.
    const auto& rows = day.summary.rows;
    // NaN remains only on a day without rows, and each later use tests for that first, so it
    // reaches neither IsoUtc nor the rounding in isoDuration.
    double first = NAN, last = NAN;
    if (!rows.empty()) {
        first = rows.front().utcSeconds;
        last = rows.back().utcSeconds;
    }
    // A day without rows has span 0, so duration and resolution both read "PT0S", while start and
    // end are empty and left out. A single row gives the same two durations, but its start and end
    // are written and equal.
    const double span = !rows.empty() ? last - first : 0;
    return {
        {"time_coverage_start", !rows.empty() ? reading::IsoUtc(first) : ""},
        {"time_coverage_end", !rows.empty() ? reading::IsoUtc(last) : ""},
        {"time_coverage_duration", isoDuration(span)},
        {"time_coverage_resolution", isoDuration(medianStep(rows))},
        // A station is a point: WKT in EPSG:4326 axis order (latitude, longitude).
        {"geospatial_bounds", fmt::format("POINT ({} {})", station.site.Latitude, station.site.Longitude)},
        {"geospatial_bounds_crs", "EPSG:4326"},
        {"geospatial_bounds_vertical_crs", "EPSG:5829"},  // height above mean sea level, as user_settings.ini gives it
        {"geospatial_lat_units", "degrees_north"},
        {"geospatial_lon_units", "degrees_east"},
        {"geospatial_vertical_units", "m"},
        {"geospatial_vertical_positive", "up"},
    };
}

}  // namespace

void WriteGlobalAttributes(NcFile& f, const reading::Station& station, const products_day::DaySeries& day,
                           const FileDescription& file) {
    const std::string version(records::VersionText());
    // The temporary lists live until the loop ends. This is the one place where empty texts are
    // filtered, so an attribute written outside the loop needs its own test, as the calibration
    // texts below have.
    for (const Attributes& group : {identification(station, day, file), credits(station.metadata, day.date, version),
                                    provenance(station, day, version, file.sources), coverage(station, day)})
        for (const Attribute& a : group)
            if (!a.value.empty()) f.Text(NC_GLOBAL, a.name, a.value);
    if (!day.calibrationOfDay.empty()) f.Text(NC_GLOBAL, "calibration_of_day", day.calibrationOfDay);
    if (!day.calibrationMonitor.empty()) f.Text(NC_GLOBAL, "calibration_monitor", day.calibrationMonitor);
    if (!day.calibrationNote.empty()) f.Text(NC_GLOBAL, "calibration_note", day.calibrationNote);
    // Attribute holds only text, so values that readers expect as numbers are written here as
    // doubles.
    f.Double(NC_GLOBAL, "station_latitude", station.site.Latitude);
    f.Double(NC_GLOBAL, "station_longitude", station.site.Longitude);
    f.Double(NC_GLOBAL, "station_altitude", station.site.Altitude);
    // A station is a single point, so minimum and maximum are equal on each axis. They use the
    // same site fields as the POINT text in coverage, which keeps the two descriptions in
    // agreement.
    for (const char* bound : {"geospatial_lat_min", "geospatial_lat_max"})
        f.Double(NC_GLOBAL, bound, station.site.Latitude);
    for (const char* bound : {"geospatial_lon_min", "geospatial_lon_max"})
        f.Double(NC_GLOBAL, bound, station.site.Longitude);
    for (const char* bound : {"geospatial_vertical_min", "geospatial_vertical_max"})
        f.Double(NC_GLOBAL, bound, station.site.Altitude);
}

}  // namespace netcdf
