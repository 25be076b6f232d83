#include "netcdf/netcdf_day.h"

#include <cmath>

#include "netcdf/global_attributes.h"

namespace netcdf {

namespace {

// The product's name: its published file name up to ".nc" (the file is
// written through a temporary file first, whose name says nothing).
std::string productName(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    return name.substr(0, name.find(".nc"));
}

}  // namespace

NetcdfDay::NetcdfDay(const std::filesystem::path& path, const reading::Station& station,
                     const products_day::DaySeries& day, const std::vector<std::string>& spectrumHeader,
                     const std::string& sources, const std::string& name)
    : file_(path, name) {
    auto& f = file_;
    coordinates_ = DefineCoordinates(f, day.summary.rows.size(), station);
    summary_ = DefineSummaryVariables(f, coordinates_, day, station, &airMass_);
    // The global instrument retrieves no AOD, so no Angstrom exponent.
    if (station.direct) angstrom_ = DefineAngstromExponent(f, coordinates_.timeDim);
    uncertainty_.Define(f, coordinates_.timeDim, day.summary.header, summary_.vars, angstrom_, station.direct);
    flags_ = DefineQualityFlags(f, coordinates_.timeDim, station.direct);
    spectra_ = DefineSpectra(f, coordinates_, spectrumHeader, station.instrument.kind);
    WriteGlobalAttributes(
        f, station, day,
        {productName(name.empty() ? path : std::filesystem::path(name)), !spectrumHeader.empty(), sources});
    f.EndDefine();
    PutCoordinates(f, coordinates_, station);
}

void NetcdfDay::PutSpectra(std::size_t row, const std::vector<std::vector<float>>& columns) {
    for (std::size_t c = 0; c < columns.size() && c < spectra_.vars.size(); ++c) {
        scratch_ = columns[c];
        if (spectra_.missing[c])
            for (float& v : scratch_)
                if (v == -1.0f) v = NAN;
        file_.PutRow(spectra_.vars[c], row, scratch_);
    }
}

records::MaybeError NetcdfDay::Finish(const products_day::DaySeries& day) {
    const auto& rows = day.summary.rows;
    std::vector<double> series(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) series[i] = rows[i].utcSeconds;
    file_.Put(coordinates_.time, series);
    for (std::size_t c = 1; c < summary_.vars.size(); ++c) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const double v = rows[i].values[c];
            series[i] = summary_.missing[c] && v == -1 ? NAN : v;
        }
        file_.Put(summary_.vars[c], series);
    }
    if (airMass_ >= 0) file_.Put(airMass_, day.airMass);
    if (angstrom_ >= 0) file_.Put(angstrom_, day.angstrom);
    std::vector<int> flags(day.flags.begin(), day.flags.end());
    file_.Put(flags_, flags);
    uncertainty_.Put(file_, day.uncertainty);
    return file_.Close();
}

}  // namespace netcdf
