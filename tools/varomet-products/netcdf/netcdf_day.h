// The daily NetCDF-4 product (CF-1.8, ACDD-1.3): dimensions time and
// wavelength (280-4000 nm), every daily-summary column, the day's spectra as
// (time, wavelength) float32 compressed by rows, the Angstrom exponent, the
// quality flags, the standard uncertainties (uncertainty_outputs.h) and the
// provenance of the data.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "day/day_series.h"
#include "netcdf/day_coordinates.h"
#include "netcdf/day_variables.h"
#include "netcdf/netcdf_file.h"
#include "netcdf/uncertainty_variables.h"
#include "reading/station.h"

namespace netcdf {

class NetcdfDay {
public:
    // Defines the file: the summary's columns, the spectra's columns and the
    // global attributes. sources names the inputs for the history; name is
    // the file's name in messages when path is a temporary one (netcdf_file.h).
    NetcdfDay(const std::filesystem::path& path, const reading::Station& station, const products_day::DaySeries& day,
              const std::vector<std::string>& spectrumHeader, const std::string& sources,
              const std::string& name = {});

    // The spectra of row: one column per spectrumHeader entry, -1 as missing.
    void PutSpectra(std::size_t row, const std::vector<std::vector<float>>& columns);

    // Writes the per-row series of the completed day and closes the file.
    records::MaybeError Finish(const products_day::DaySeries& day);

private:
    NcFile file_;
    Coordinates coordinates_;
    ColumnVariables summary_;
    ColumnVariables spectra_;
    int airMass_ = -1, angstrom_ = -1, flags_ = -1;
    std::vector<float> scratch_;
    UncertaintyVariables uncertainty_;
};

}  // namespace netcdf
