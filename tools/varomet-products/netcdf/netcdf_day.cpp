/*
 * Writes one day to a NetCDF file in three stages. The constructor defines all variables and
 * attributes, ends define mode and writes the coordinates. PutSpectra takes spectra row by row and
 * gathers them in a block one chunk long, which is written when a row beyond it arrives. Finish
 * writes the last block and the series, then closes the file. The day given to Finish must have
 * the same rows and columns as the constructor's.
 */
#include "netcdf/netcdf_day.h"

#include <algorithm>
#include <cmath>

#include "reading/spectrum_reader.h"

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
    // Takes the ids of the summary variables and of the Angstrom exponent, so both must be defined
    // before it.
    uncertainty_.Define(f, coordinates_.timeDim, day.summary.header, summary_.vars, angstrom_, station.direct);
    flags_ = DefineQualityFlags(f, coordinates_.timeDim, station.direct);
    rows_ = day.summary.rows.size();
    // At least 1, since a chunk cannot have length zero on a day without rows, and at most the row
    // count, so a short day gets no chunk longer than its data.
    chunkRows_ = std::clamp<std::size_t>(rows_, 1, kSpectraChunkRows);
    spectra_ = DefineSpectra(f, coordinates_, spectrumHeader, station.instrument.kind, chunkRows_);
    block_.assign(spectra_.vars.size(), std::vector<float>(chunkRows_ * reading::kGridPoints, NAN));
    WriteGlobalAttributes(
        f, station, day,
        {productName(name.empty() ? path : std::filesystem::path(name)), !spectrumHeader.empty(), sources});
    f.EndDefine();
    PutCoordinates(f, coordinates_, station);
}

void NetcdfDay::flushBlock() {
    if (!blockPut_) return;
    // The last block can reach past the day: with 150 rows and chunks of 60, the block at 120
    // writes only 30.
    const std::size_t rows = std::min(chunkRows_, rows_ - blockFirst_);
    for (std::size_t c = 0; c < spectra_.vars.size(); ++c) {
        file_.PutRows(spectra_.vars[c], blockFirst_, reading::kGridPoints,
                      std::span<const float>(block_[c].data(), rows * reading::kGridPoints));
        // Clearing to NaN keeps old values out of rows that are not given in the next block.
        std::fill(block_[c].begin(), block_[c].end(), NAN);
    }
    blockPut_ = false;
}

void NetcdfDay::PutSpectra(std::size_t row, const std::vector<std::vector<float>>& columns) {
    if (row >= rows_) return;
    if (row < blockFirst_) {
        // Given out of order: written alone, the block held stays as it is.
        std::vector<float> one(reading::kGridPoints);
        for (std::size_t c = 0; c < columns.size() && c < spectra_.vars.size(); ++c) {
            for (std::size_t j = 0; j < one.size(); ++j) {
                const float v = j < columns[c].size() ? columns[c][j] : NAN;
                one[j] = spectra_.missing[c] && v == -1.0f ? NAN : v;
            }
            file_.PutRows(spectra_.vars[c], row, reading::kGridPoints, one);
        }
        return;
    }
    // The block only moves forward. With chunks of 60, row 130 first writes the block held, then
    // starts a new one at 120, so blocks stay aligned with the file's chunks.
    if (row >= blockFirst_ + chunkRows_) {
        flushBlock();
        blockFirst_ = row - row % chunkRows_;
    }
    const std::size_t offset = (row - blockFirst_) * reading::kGridPoints;
    for (std::size_t c = 0; c < columns.size() && c < spectra_.vars.size(); ++c) {
        float* out = block_[c].data() + offset;
        // Values beyond the grid are ignored.
        const std::size_t n = std::min(columns[c].size(), reading::kGridPoints);
        for (std::size_t j = 0; j < n; ++j) {
            const float v = columns[c][j];
            out[j] = spectra_.missing[c] && v == -1.0f ? NAN : v;
        }
    }
    blockPut_ = true;
}

records::MaybeError NetcdfDay::Finish(const products_day::DaySeries& day) {
    // The last block has no later row to push it out, so it must be written here before the file
    // closes.
    flushBlock();
    const auto& rows = day.summary.rows;
    std::vector<double> series(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) series[i] = rows[i].utcSeconds;
    file_.Put(coordinates_.time, series);
    // Column 0 is the time stamp, already written as the time coordinate, and has no variable of
    // its own.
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
