/*
 * Creates the per-row variables of a NetCDF day and attaches their attributes; the values are
 * written elsewhere. The column functions turn each header name into metadata, define a variable
 * from it and hand it to Describe for the shared attributes. They return ids and missing markers
 * indexed by column, so a writer can walk the columns in the same order. All of this runs in
 * define mode, after the dimensions exist.
 */
#include "netcdf/day_variables.h"

#include <cmath>

#include "reading/spectrum_reader.h"
#include "screening/screening_description.h"

namespace netcdf {

namespace {

// CF-1.8 ancillary_variables of a data variable: the variables that qualify
// each of its values, space-separated. Every measured or retrieved quantity
// has the row's quality flags; more names (e.g. an uncertainty variable) may
// follow in the list.
std::vector<std::string> ancillaryVariables(const VariableMetadata& m) {
    // The attribute holds only the name, so the flags variable may be defined after the variables
    // that refer to it. Other content types give an empty list, and Describe then writes no such
    // attribute.
    std::vector<std::string> names;
    if (m.coverageContentType == "physicalMeasurement" || m.coverageContentType == "modelResult")
        names.emplace_back(kFlagsVariable);
    return names;
}

std::string joined(const std::vector<std::string>& words, std::string_view separator) {
    std::string text;
    // The separator goes before each word but the first: {"a", "b"} with a space gives "a b".
    for (const auto& w : words) text += (text.empty() ? "" : std::string(separator)) + w;
    return text;
}

}  // namespace

void Describe(NcFile& f, int var, const VariableMetadata& m) {
    if (!m.units.empty()) f.Text(var, "units", m.units);
    f.Text(var, "long_name", m.longName);
    if (!m.standardName.empty()) f.Text(var, "standard_name", m.standardName);
    f.Text(var, "coverage_content_type", m.coverageContentType);
    f.Text(var, "coordinates", kSiteCoordinates);
    const auto ancillary = ancillaryVariables(m);
    if (!ancillary.empty()) f.Text(var, "ancillary_variables", joined(ancillary, " "));
}

ColumnVariables DefineSummaryVariables(NcFile& f, Coordinates& coordinates, const products_day::DaySeries& day,
                                       const reading::Station& station, int* airMass) {
    const auto& header = day.summary.header;
    // Both vectors have one entry per header column, time stamp included, so index c means the
    // same column here, in the header and in a row's values. Entry 0 keeps -1 because the loop
    // starts at 1.
    ColumnVariables out{std::vector<int>(header.size(), -1), std::vector<bool>(header.size(), false)};
    for (std::size_t c = 1; c < header.size(); ++c) {
        const auto m = SummaryVariable(header[c], station.instrument.kind);
        out.vars[c] = f.Var(m.name, NC_DOUBLE, {coordinates.timeDim});
        f.Double(out.vars[c], "_FillValue", NAN);
        Describe(f, out.vars[c], m);
        // The wavelength is taken from the variable name as the part after the first underscore:
        // "aod_500" gives "500". A name in another form would break the number conversion in
        // DefineAodWavelength.
        if (m.standardName == "atmosphere_optical_thickness_due_to_ambient_aerosol_particles") {
            // The wavelength of a single-wavelength AOD as a scalar coordinate (CF 5.7).
            const std::string nm = m.name.substr(m.name.find('_') + 1);
            DefineAodWavelength(f, coordinates, nm, m.name, station.instrument);
            // Replaces the coordinates text that Describe has just set, so it must come after that
            // call and name the site coordinates again.
            f.Text(out.vars[c], "coordinates", std::string(kSiteCoordinates) + " wavelength_" + nm);
        }
        f.Text(out.vars[c], "source", "daily summary column \"" + header[c] + "\"");
        out.missing[c] = m.minusOneIsMissing;
    }
    *airMass = -1;
    // Column gives the header size when the column is absent. Only then is a variable made for the
    // computed air mass, so the file does not hold two series of it.
    if (day.summary.Column(outputs::Column::AirMass) == header.size()) {
        *airMass = f.Var("air_mass", NC_DOUBLE, {coordinates.timeDim});
        f.Double(*airMass, "_FillValue", NAN);
        Describe(f, *airMass, MetadataOf(outputs::Entry(outputs::Column::AirMass)));
    }
    return out;
}

int DefineAngstromExponent(NcFile& f, int timeDim) {
    const int var = f.Var("angstrom_exponent", NC_DOUBLE, {timeDim});
    f.Double(var, "_FillValue", NAN);
    Describe(f, var,
             {"", "1",
              "Angstrom exponent, least squares of ln AOD against ln wavelength over 412-862 nm of the spectral AOD",
              "angstrom_exponent_of_ambient_aerosol_in_air", true});
    return var;
}

int DefineQualityFlags(NcFile& f, int timeDim, bool direct) {
    const int var = f.Var(kFlagsVariable, NC_INT, {timeDim});
    f.Text(var, "long_name", "quality flags, one bit per test; 0: screened (no test failed)");
    f.Text(var, "standard_name", "status_flag");
    f.Text(var, "coverage_content_type", "qualityInformation");
    // Masks and meanings are matched by position, so both lists must keep the same order of tests.
    // The instrument kind changes only the comment.
    f.Ints(var, "flag_masks", screening::FlagMasks());
    f.Text(var, "flag_meanings", screening::FlagMeanings());
    f.Text(var, "comment", screening::ScreeningComment(direct));
    f.Text(var, "coordinates", kSiteCoordinates);
    return var;
}

ColumnVariables DefineSpectra(NcFile& f, const Coordinates& coordinates, const std::vector<std::string>& header,
                              records::InstrumentKind kind, std::size_t chunkRows) {
    ColumnVariables out{std::vector<int>(header.size(), -1), std::vector<bool>(header.size(), false)};
    // Here column 0 is data too, unlike the summary's time stamp, so the loop starts at 0.
    for (std::size_t c = 0; c < header.size(); ++c) {
        const auto m = SpectrumVariable(header[c], kind);
        // A chunk covers the whole wavelength grid for chunkRows time steps. Writing aligned
        // blocks of that many rows lets each compressed chunk be written in one go.
        out.vars[c] = f.Var(m.name, NC_FLOAT, {coordinates.timeDim, coordinates.waveDim},
                             {chunkRows, reading::kGridPoints});
        f.Float(out.vars[c], "_FillValue", NAN);
        Describe(f, out.vars[c], m);
        f.Text(out.vars[c], "source", "spectrum file column \"" + header[c] + "\"");
        out.missing[c] = m.minusOneIsMissing;
    }
    return out;
}

}  // namespace netcdf
