#include "solve_rows.h"

#include <cmath>
#include <stdexcept>

#include "batch/solve_rows.h"
#include "outputs/summary_table.h"
#include "records/constants.h"

namespace varometpy {

namespace {

constexpr std::size_t kSummaryAods = outputs::kSummaryAodIndices.size();
constexpr std::size_t kGrid = static_cast<std::size_t>(records::kGridLength);

double missingAsNan(double value) { return value == -1 ? NAN : value; }

// Copies a spectral array into its row of out (NaN past its end and for -1).
void putSpectrum(std::vector<double>& out, std::size_t row, const std::vector<double>& values) {
    for (std::size_t j = 0; j < kGrid; ++j)
        out[row * kGrid + j] = missingAsNan(outputs::ElementOrMinusOne(values, j));
}

}  // namespace

SolvedRows SolveRawRows(const RawColumns& rows, const InstrumentCalibration& calibration, const Site& site,
                        const Tables& tables, std::size_t threads, bool spectra) {
    records::GeoLocation location;
    const forward_model::RowContext context = ContextOf(calibration, site, tables, location);
    const auto& instrument = calibration.instrument;
    if (rows.rows() > 0 && rows.channels != instrument.rawFile.voltages)
        throw std::invalid_argument("voltages hold " + std::to_string(rows.channels) + " channels per row; SN" +
                                    std::to_string(calibration.calibration.SerialNumber) + " logs " +
                                    std::to_string(instrument.rawFile.voltages));

    const std::size_t n = rows.rows();
    std::vector<records::RawData> raw;
    raw.reserve(n);
    for (std::size_t i = 0; i < n; ++i) raw.push_back(RawRowAt(rows, i));
    const auto results = batch::SolveRawRows(raw, context, threads);

    SolvedRows out;
    out.channels = instrument.channelCount();
    out.available.resize(n);
    for (auto* column : {&out.elevation, &out.azimuth, &out.irradiance, &out.irradiance1200, &out.ozone, &out.water})
        column->assign(n, NAN);
    out.aod.assign(n * kSummaryAods, NAN);
    out.currents.assign(n * out.channels, NAN);
    const bool direct = instrument.kind == records::InstrumentKind::Direct;
    if (spectra) {
        out.spectrum.assign(n * kGrid, NAN);
        if (direct)
            for (auto* column : {&out.aodSpectrum, &out.ozoneTransmittance, &out.waterTransmittance})
                column->assign(n * kGrid, NAN);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const auto& result = results[i];
        if (result.outcome.error)
            throw std::runtime_error("row " + std::to_string(i) + ": " + result.outcome.error->text);
        const auto& row = result.fields;
        const bool available = result.outcome.available;
        out.available[i] = available;
        out.elevation[i] = row.Elevation;
        out.azimuth[i] = row.Azimuth;
        out.irradiance[i] = missingAsNan(row.Irr_4000);
        out.irradiance1200[i] = missingAsNan(row.Irr_1200);
        for (std::size_t k = 0; k < out.channels; ++k)
            out.currents[i * out.channels + k] = missingAsNan(outputs::ElementOrMinusOne(row.Channel_Current, k));
        if (direct) {
            // The values as quillon's daily summary derives them from the row.
            const auto v = outputs::DeriveDirectSummaryValues(row, available, instrument);
            out.ozone[i] = missingAsNan(v.o3);
            out.water[i] = missingAsNan(v.h2o);
            for (std::size_t k = 0; k < kSummaryAods; ++k) out.aod[i * kSummaryAods + k] = missingAsNan(v.aod[k]);
        }
        if (spectra && available) {
            putSpectrum(out.spectrum, i, row.Irr_spectrum);
            if (direct) {
                putSpectrum(out.aodSpectrum, i, row.Aod_spectrum);
                putSpectrum(out.ozoneTransmittance, i, row.O3_spectrum);
                putSpectrum(out.waterTransmittance, i, row.H2o_spectrum);
            }
        }
    }
    return out;
}

}  // namespace varometpy
