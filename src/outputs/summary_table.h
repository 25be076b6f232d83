// The daily summary table: one header row and one row of texts per raw row.
//
// Direct instrument, 23 columns (24 for an instrument that adds the air mass
// after the azimuth, serial 145): time, zone, sun position, housekeeping, DNI,
// ozone (DU), water vapour (mm), six aerosol optical depths and six currents
// (uA). Global instrument, 19 columns: time, zone, sun position,
// housekeeping, global irradiance and nine currents (nA). A seven-channel global instrument
// fills the two currents it does not have with -1, so every row keeps the
// header's column count.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "instrument/instrument.h"
#include "outputs/csv_writer.h"
#include "records/records.h"

namespace outputs {

// Indices of the AOD columns' wavelengths (368, 412, 500, 675, 862 and
// 1024 nm, kSummaryAodWavelengthsNm) on the grid that starts at 280 nm.
inline constexpr std::array<std::size_t, 6> kSummaryAodIndices{88, 132, 220, 395, 582, 744};

// Six times -1 without a spectrum; otherwise Aod_spectrum at the six indices.
std::array<double, 6> SummaryAod(const records::ProcessedData& row, bool spectrumAvailable);

// Ozone column in Dobson units: 1000 x o3 (atm-cm), where the -1 of "no value"
// stays -1.
double OzoneDU(double o3);

// Precipitable water in mm: 10 x h2o (cm), where -1 stays -1.
double WaterMm(double h2o);

// Plane-parallel air mass 1 / sin(elevation) (degrees).
double SummaryAirmass(double elevation);

// The derived values of one direct summary row.
struct DirectSummaryValues {
    double dni = 0;
    double o3 = 0;   // DU, with the instrument's ozone correction (serial 119)
    double h2o = 0;  // mm
    double airmass = 0;
    std::array<double, 6> aod{};
};

DirectSummaryValues DeriveDirectSummaryValues(const records::ProcessedData& row, bool spectrumAvailable,
                                              const instrument::Instrument& instrument);

// The header row of the instrument: its columns' headers in the column
// catalogue (column_catalogue.h).
CsvRow SummaryHeader(const instrument::Instrument& instrument);

// The summary row of one row, from that row's own record. Every column is a
// field that each row of its kind sets (-1 where the row has no value; the
// aerosol columns -1 without a spectrum), so a row's summary row needs
// nothing from the rows before it and rows may be solved in any order.
CsvRow SummaryRow(const records::ProcessedData& row, bool spectrumAvailable, const instrument::Instrument& instrument);

// "%d-%02d-%02d %02d:%02d:%02d" of the timestamp's clock values.
std::string SummaryTimestamp(const records::DateTime& t);

// Element i of values, or -1 (not available) past its end.
double ElementOrMinusOne(const std::vector<double>& values, std::size_t i);

}  // namespace outputs
