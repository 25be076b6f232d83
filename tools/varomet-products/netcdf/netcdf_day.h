// The daily NetCDF-4 product (CF-1.8, ACDD-1.3): dimensions time and
// wavelength (280-4000 nm), every daily-summary column, the day's spectra as
// (time, wavelength) float32 compressed in chunks of kSpectraChunkRows rows, the Angstrom exponent, the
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

// Rows of spectra per chunk: a tenth of the size of one chunk per row (the
// deflate sees the rows' common shape), and still a small read for one row.
inline constexpr std::size_t kSpectraChunkRows = 60;

class NetcdfDay {
public:
    // Defines the file: the summary's columns, the spectra's columns and the
    // global attributes. sources names the inputs for the history; name is
    // the file's name in messages when path is a temporary one (netcdf_file.h).
    NetcdfDay(const std::filesystem::path& path, const reading::Station& station, const products_day::DaySeries& day,
              const std::vector<std::string>& spectrumHeader, const std::string& sources,
              const std::string& name = {});

    // The spectra of row: one column per spectrumHeader entry, -1 as missing.
    // Rows are given in ascending order; they are kept until their chunk is
    // complete and then written as one (a row left out is fill).
    void PutSpectra(std::size_t row, const std::vector<std::vector<float>>& columns);

    // Writes the per-row series of the completed day and closes the file.
    records::MaybeError Finish(const products_day::DaySeries& day);

private:
    void flushBlock();

    NcFile file_;
    Coordinates coordinates_;
    ColumnVariables summary_;
    ColumnVariables spectra_;
    int airMass_ = -1, angstrom_ = -1, flags_ = -1;
    std::size_t rows_ = 0, chunkRows_ = 1;
    std::size_t blockFirst_ = 0;
    bool blockPut_ = false;                  // a row of the block was given
    std::vector<std::vector<float>> block_;  // per spectrum variable: chunkRows_ rows
    UncertaintyVariables uncertainty_;
};

}  // namespace netcdf
