/*
 * Writes the daily product in three stages. The constructor defines the dimensions, variables and
 * attributes, ends define mode and writes the coordinates; PutSpectra then writes the spectra one
 * row at a time; Finish writes the per-row series and returns the result of closing the file. The
 * ids and missing-value marks collected by the constructor are indexed by column, so later calls
 * must keep the column order of the headers given to it. The time dimension is fixed at the number
 * of rows seen at construction, so Finish needs a day with the same rows.
 */
#include "netcdf_day.h"

#include <chrono>
#include <cmath>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "cloud_screening.h"
#include "column_metadata.h"
#include "records/version.h"
#include "spectrum_reader.h"

namespace products {

namespace {

constexpr const char* kSiteCoordinates = "lat lon alt";

// Joins the names with single spaces, the separator CF prescribes for flag_meanings, so a name
// must not contain a space itself. The order is that of kFlagMeanings, which the masks follow too.
std::string flagMeanings() {
    std::string text;
    for (const auto& f : kFlagMeanings) text += (text.empty() ? "" : " ") + std::string(f.name);
    return text;
}

std::string screeningComment(bool direct) {
    if (!direct)
        return "The global instrument retrieves no aerosol optical depth, so the aerosol cloud-screening tests do not "
               "apply: only no_spectrum is set.";
    // The limits are filled in from the constants, in the order of the placeholders, so the text
    // follows a changed limit but a reworded sentence must keep the order. The baseline window is
    // divided by 3600 to print hours.
    return fmt::format(
        "Cloud screening after Smirnov et al. (2000, Remote Sens. Environ. 73) and Giles et al. (2019, Atmos. Meas. "
        "Tech. 12) on one-minute rows: AOD positive; air mass <= {}; triplet of consecutive rows (<= {} s apart) with "
        "AOD range < "
        "max({}, {} AOD) at every wavelength; diurnal stability exemption when the day's AOD(500) standard deviation "
        "< {}; AOD(500) within {} per minute of its neighbours' line; spectrally flat slant extinction offset <= {} "
        "against the clear Angstrom baseline (its upper envelope, a line within +-{} h); AOD(500) and Angstrom "
        "exponent within mean +- {} sigma; at least {} "
        "screened rows per day. 0 = screened.",
        kMaxAirMass, kMaxTripletGapSeconds, kTripletAbsolute, kTripletRelative, kDiurnalStableSd,
        kMaxAodChangePerMinute, kMaxSlantFlatOffset, kBaselineHalfWindowSeconds / 3600, kSigmaLimit, kMinPointsPerDay);
}

// Empty units or an empty standard name leave the attribute out instead of writing it blank.
// m.name is not used here.
void describe(NcFile& f, int var, const ColumnMetadata& m) {
    if (!m.units.empty()) f.Text(var, "units", m.units);
    f.Text(var, "long_name", m.longName);
    if (!m.standardName.empty()) f.Text(var, "standard_name", m.standardName);
    f.Text(var, "coordinates", kSiteCoordinates);
}

}  // namespace

NetcdfDay::NetcdfDay(const std::filesystem::path& path, const Station& station, const DaySeries& day,
                     const std::vector<std::string>& spectrumHeader, const std::string& sources)
    : file_(path) {
    auto& f = file_;
    const std::size_t rows = day.summary.rows.size();
    const int timeDim = f.Dim("time", rows);
    const int waveDim = f.Dim("wavelength", kGridPoints);

    time_ = f.Var("time", NC_DOUBLE, {timeDim});
    f.Text(time_, "units", "seconds since 1970-01-01 00:00:00");
    f.Text(time_, "calendar", "standard");
    f.Text(time_, "standard_name", "time");
    f.Text(time_, "long_name", "time of the measurement (UTC), from the site clock and its time zone");
    f.Text(time_, "axis", "T");

    wavelength_ = f.Var("wavelength", NC_DOUBLE, {waveDim});
    f.Text(wavelength_, "units", "nm");
    f.Text(wavelength_, "standard_name", "radiation_wavelength");
    f.Text(wavelength_, "long_name", "wavelength of the 1 nm grid");

    // Holds a pointer to the member that receives the variable's id, so one loop can define all
    // three scalars.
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
        // CF asks for the direction of a vertical coordinate given in metres.
        if (std::string_view(s.name) == "alt") f.Text(*s.var, "positive", "up");
    }

    const auto& header = day.summary.header;
    // Column 0 gets no variable and keeps -1; the loops here and in Finish start at 1. The time
    // variable is filled from utcSeconds instead.
    summaryVars_.assign(header.size(), -1);
    summaryMissing_.assign(header.size(), false);
    for (std::size_t c = 1; c < header.size(); ++c) {
        const auto m = SummaryColumnMetadata(header[c]);
        summaryVars_[c] = f.Var(m.name, NC_DOUBLE, {timeDim});
        f.Double(summaryVars_[c], "_FillValue", NAN);
        describe(f, summaryVars_[c], m);
        if (m.standardName == "atmosphere_optical_thickness_due_to_ambient_aerosol_particles") {
            // The wavelength of a single-wavelength AOD as a scalar coordinate (CF 5.7).
            const std::string nm = m.name.substr(m.name.find('_') + 1);
            // nm is the text after the first underscore: aod_500 gives "500", the variable
            // wavelength_500 and the value 500.0. std::stod throws when that text does not start
            // with a number, so a name with this standard name needs the wavelength there.
            const int w = f.Var("wavelength_" + nm, NC_DOUBLE, {});
            f.Text(w, "units", "nm");
            f.Text(w, "standard_name", "radiation_wavelength");
            f.Text(w, "long_name", "wavelength of " + m.name);
            // Replaces the attribute that describe wrote, so the site coordinates have to be
            // repeated in it.
            f.Text(summaryVars_[c], "coordinates", std::string(kSiteCoordinates) + " wavelength_" + nm);
            // The value is only remembered here, because data is written after EndDefine.
            aodWavelengths_.emplace_back(w, std::stod(nm));
        }
        f.Text(summaryVars_[c], "source", "daily summary column \"" + header[c] + "\"");
        summaryMissing_[c] = m.minusOneIsMissing;
    }
    // Column returning header.size() stands for a column that is not there; the air mass is then
    // taken from day.airMass in Finish.
    if (day.summary.Column("Air mass") == header.size()) {
        airMass_ = f.Var("air_mass", NC_DOUBLE, {timeDim});
        f.Double(airMass_, "_FillValue", NAN);
        describe(f, airMass_, {"air_mass", "1", "relative optical air mass, 1/sin(elevation)", "", true});
    }

    if (station.direct) {  // the global instrument retrieves no AOD
        angstrom_ = f.Var("angstrom_exponent", NC_DOUBLE, {timeDim});
        f.Double(angstrom_, "_FillValue", NAN);
        // The name is left empty because describe does not read it.
        describe(
            f, angstrom_,
            {"", "1",
             "Angstrom exponent, least squares of ln AOD against ln wavelength over 412-862 nm of the spectral AOD",
             "angstrom_exponent_of_ambient_aerosol_in_air", true});
    }

    flags_ = f.Var("quality_flags", NC_INT, {timeDim});
    f.Text(flags_, "long_name", "quality flags, one bit per test; 0: screened (no test failed)");
    // Built in the order of kFlagMeanings, since a reader pairs the n-th mask with the n-th word
    // of flag_meanings.
    std::vector<int> masks;
    for (const auto& m : kFlagMeanings) masks.push_back(static_cast<int>(m.bit));
    f.Ints(flags_, "flag_masks", masks);
    f.Text(flags_, "flag_meanings", flagMeanings());
    f.Text(flags_, "comment", screeningComment(station.direct));
    f.Text(flags_, "coordinates", kSiteCoordinates);

    spectrumVars_.assign(spectrumHeader.size(), -1);
    spectrumMissing_.assign(spectrumHeader.size(), false);
    for (std::size_t c = 0; c < spectrumHeader.size(); ++c) {
        const auto m = SpectrumColumnMetadata(spectrumHeader[c], station.direct);
        // A chunk is one row over the whole grid, which matches PutSpectra: each write fills
        // complete chunks, and none has to be read back and compressed again.
        spectrumVars_[c] = f.Var(m.name, NC_FLOAT, {timeDim, waveDim}, {1, kGridPoints});
        f.Float(spectrumVars_[c], "_FillValue", NAN);
        describe(f, spectrumVars_[c], m);
        f.Text(spectrumVars_[c], "source", "spectrum file column \"" + spectrumHeader[c] + "\"");
        spectrumMissing_[c] = m.minusOneIsMissing;
    }

    // Floored to whole seconds because %S would otherwise print the clock's fraction as well.
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const std::string created = fmt::format("{:%Y-%m-%dT%H:%M:%SZ}", now);
    const std::string version(records::VersionText());
    const std::string kind = station.direct ? "direct" : "global";
    const std::string serial = std::to_string(station.serial);
    // The coverage is taken from the first and last row, so the rows must be in time order.
    // Without rows both stay NaN, and the attributes below become empty strings without a call to
    // IsoUtc.
    double first = NAN, last = NAN;
    if (rows > 0) {
        first = day.summary.rows.front().utcSeconds;
        last = day.summary.rows.back().utcSeconds;
    }
    struct Attribute {
        const char* name;
        std::string value;
    };
    for (const Attribute& a : std::vector<Attribute>{
             {"Conventions", "CF-1.8, ACDD-1.3"},
             {"title", "Varomet " + kind + " solar spectral irradiance, SN" + serial + ", " + day.date},
             {"summary", spectrumHeader.empty()
                             ? "One-minute series of one day (irradiance, retrievals, quality flags) without the spectra "
                               "(varomet-products --no-spectra)."
                         : station.direct
                             ? "One-minute direct normal solar spectra 280-4000 nm, spectral aerosol optical depth, "
                               "total ozone, precipitable water and cloud-screening flags of one day."
                             : "One-minute global horizontal solar spectra 280-4000 nm of one day."},
             {"keywords", "solar spectral irradiance, aerosol optical depth, Angstrom exponent, ozone, water vapour"},
             {"source", "Varomet " + kind + " instrument SN" + serial + ", processed by quillon"},
             {"instrument", "Varomet " + kind},
             {"instrument_kind", kind},
             {"instrument_serial_number", serial},
             {"calibration_file", station.calibrationFile},
             {"calibration_date", station.calibrationDate},
             {"atmparam_sha256", station.atmParamSha256},
             {"program_version", version},
             {"date_created", created},
             {"history", created + " varomet-products " + version + ": " + sources},
             {"processing_level", "quillon retrievals with cloud-screening flags"},
             {"cdm_data_type", "Station"},
             {"time_coverage_start", rows ? IsoUtc(first) : ""},
             {"time_coverage_end", rows ? IsoUtc(last) : ""},
             {"geospatial_vertical_units", "m"},
             {"geospatial_vertical_positive", "up"},
         }) {
        f.Text(NC_GLOBAL, a.name, a.value);
    }
    f.Double(NC_GLOBAL, "station_latitude", station.site.Latitude);
    f.Double(NC_GLOBAL, "station_longitude", station.site.Longitude);
    f.Double(NC_GLOBAL, "station_altitude", station.site.Altitude);
    // One fixed station: the lower and upper bounds of the coverage are the same value, here and
    // in the two loops below.
    for (const char* bound : {"geospatial_lat_min", "geospatial_lat_max"})
        f.Double(NC_GLOBAL, bound, station.site.Latitude);
    for (const char* bound : {"geospatial_lon_min", "geospatial_lon_max"})
        f.Double(NC_GLOBAL, bound, station.site.Longitude);
    for (const char* bound : {"geospatial_vertical_min", "geospatial_vertical_max"})
        f.Double(NC_GLOBAL, bound, station.site.Altitude);
    // Definitions belong above this call and data below it.
    f.EndDefine();

    // Spectral rows without a spectrum stay at the fill value.
    std::vector<double> wavelengths(kGridPoints);
    // The index counts nanometres from the start of the grid: from 280 nm, j = 220 is 500 nm.
    for (std::size_t j = 0; j < kGridPoints; ++j) wavelengths[j] = kFirstWavelengthNm + static_cast<double>(j);
    f.Put(wavelength_, wavelengths);
    // A scalar variable takes exactly one value, passed as a span of length one over the station's
    // field.
    f.Put(lat_, std::span<const double>(&station.site.Latitude, 1));
    f.Put(lon_, std::span<const double>(&station.site.Longitude, 1));
    f.Put(alt_, std::span<const double>(&station.site.Altitude, 1));
    for (const auto& [var, nm] : aodWavelengths_) f.Put(var, std::span<const double>(&nm, 1));
}

// row must be below the number of rows given at construction. Columns beyond the header's are
// ignored, and variables without a column keep the fill value for this row.
void NetcdfDay::PutSpectra(std::size_t row, const std::vector<std::vector<float>>& columns) {
    for (std::size_t c = 0; c < columns.size() && c < spectrumVars_.size(); ++c) {
        // Copied because the caller's columns are const; the member keeps its capacity from row to
        // row.
        scratch_ = columns[c];
        // The exact comparison works because -1 has an exact float representation. Only columns
        // marked by the constructor are changed.
        if (spectrumMissing_[c])
            for (float& v : scratch_)
                if (v == -1.0f) v = NAN;
        file_.PutRow(spectrumVars_[c], row, scratch_);
    }
}

// Called once, after the last PutSpectra, since it closes the file.
records::MaybeError NetcdfDay::Finish(const DaySeries& day) {
    const auto& rows = day.summary.rows;
    std::vector<double> series(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) series[i] = rows[i].utcSeconds;
    file_.Put(time_, series);
    for (std::size_t c = 1; c < summaryVars_.size(); ++c) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // values is indexed like the header, with column 0 included, so each row needs an
            // entry for every header column.
            const double v = rows[i].values[c];
            // In a marked column -1 becomes NaN, the declared fill value; in an unmarked one, such
            // as a temperature, it is written as measured.
            series[i] = summaryMissing_[c] && v == -1 ? NAN : v;
        }
        file_.Put(summaryVars_[c], series);
    }
    // The two ids are valid only if the constructor defined the variables; both series must have
    // one value per row.
    if (airMass_ >= 0) file_.Put(airMass_, day.airMass);
    if (angstrom_ >= 0) file_.Put(angstrom_, day.angstrom);
    // Copied element by element into int, the type of the NC_INT variable.
    std::vector<int> flags(day.flags.begin(), day.flags.end());
    file_.Put(flags_, flags);
    return file_.Close();
}

}  // namespace products
