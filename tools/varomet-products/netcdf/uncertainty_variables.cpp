/*
 * Adds a standard-uncertainty variable for each retrieved quantity of the day and fills it later.
 * Define matches the summary's columns against the catalogue, gathers the matches as parents,
 * defines one variable for each and keeps pairs of variable id and quantity code in vars_. Put
 * walks these pairs and lets valueOf pick the field that belongs to the code, so Define has to run
 * first on the same file.
 */
#include "netcdf/uncertainty_variables.h"

#include <cmath>


#include "netcdf/variable_metadata.h"
#include "outputs/column_catalogue.h"

namespace netcdf {

namespace {

// Codes below kAngstrom index the aod array directly, so a seventh AOD wavelength would collide
// with kAngstrom unless these three move up.
constexpr int kAngstrom = 6, kWater = 7, kIrradiance = 8;

double valueOf(const uncertainty::RowUncertainty& u, int what) {
    if (what < kAngstrom) return u.aod[static_cast<std::size_t>(what)];
    if (what == kAngstrom) return u.angstrom;
    if (what == kWater) return u.waterMm;
    return u.irradiance;
}

}  // namespace

void UncertaintyVariables::Define(NcFile& f, int timeDim, const std::vector<std::string>& header,
                                  const std::vector<int>& vars, int angstromVar, bool direct) {
    struct Parent {
        int var;
        int what;
        VariableMetadata meta;
    };
    const auto kind = direct ? records::InstrumentKind::Direct : records::InstrumentKind::Global;
    std::vector<Parent> parents;
    for (std::size_t c = 0; c < header.size() && c < vars.size(); ++c) {
        const auto* entry = outputs::FindColumn(outputs::ColumnFile::Summary, kind, header[c]);
        // A column without a variable, or one the catalogue does not know, gets no uncertainty.
        if (vars[c] < 0 || entry == nullptr) continue;
        int what = -1;
        for (std::size_t w = 0; w < outputs::kSummaryAodWavelengthsNm.size(); ++w) {
            if (entry->column == outputs::AodColumn(w)) what = static_cast<int>(w);
        }
        if (entry->column == outputs::Column::Water) what = kWater;
        if (entry->column == (direct ? outputs::Column::Dni : outputs::Column::Ghi)) what = kIrradiance;
        // what is still -1 for columns such as temperatures, which have no uncertainty in the row.
        if (what >= 0) parents.push_back({vars[c], what, MetadataOf(*entry)});
    }
    // The exponent is not looked up among the summary's columns, so its metadata is spelled out;
    // the name yields angstrom_exponent_standard_error.
    if (angstromVar >= 0) {
        parents.push_back({angstromVar, kAngstrom,
                           {"angstrom_exponent", "1", "Angstrom exponent", "angstrom_exponent_of_ambient_aerosol_in_air",
                            true}});
    }
    for (const auto& p : parents) {
        const std::string name = p.meta.name + "_standard_error";
        const int v = f.Var(name, NC_DOUBLE, {timeDim});
        f.Double(v, "_FillValue", NAN);
        if (!p.meta.units.empty()) f.Text(v, "units", p.meta.units);
        f.Text(v, "long_name", "standard uncertainty of the " + p.meta.longName +
                                   " (calibration, current noise, pressure, ozone and the retrieval's own error; "
                                   "docs/quality.md)");
        // CF separates the modifier from the standard name by a space.
        if (!p.meta.standardName.empty()) f.Text(v, "standard_name", p.meta.standardName + " standard_error");
        f.Text(v, "coverage_content_type", "qualityInformation");
        f.Text(v, "coordinates", kSiteCoordinates);
        // Its value's ancillary variables: the row's flags, then this.
        f.Text(p.var, "ancillary_variables", std::string(kFlagsVariable) + " " + name);
        vars_.emplace_back(v, p.what);
    }
}

void UncertaintyVariables::Put(NcFile& f, const std::vector<uncertainty::RowUncertainty>& rows) const {
    // One buffer serves all variables; its length must equal that of the time dimension, since Put
    // writes whole variables.
    std::vector<double> series(rows.size());
    for (const auto& [var, what] : vars_) {
        for (std::size_t i = 0; i < rows.size(); ++i) series[i] = valueOf(rows[i], what);
        f.Put(var, series);
    }
}

}  // namespace netcdf
