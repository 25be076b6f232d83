// Raw instrument rows held by column, as numpy hands them over: one value
// per row in each column, the channel voltages row after row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records/records.h"

namespace varometpy {

struct RawColumns {
    std::vector<std::int64_t> time;              // site wall-clock time, ns since 1970-01-01 (no zone)
    std::vector<double> timezone;                // hours: local = UTC + timezone
    std::vector<double> pressure;                // kPa
    std::vector<double> ambientTemperature;      // degC
    std::vector<double> internalTemperature;     // degC
    std::vector<double> ambientHumidity;         // %
    std::vector<double> internalHumidity;        // % (global instrument; 0 for the direct one)
    std::vector<double> voltages;                // mV, rows x channels, row-major
    std::size_t channels = 0;                    // voltages per row: 6 direct, 9 global

    std::size_t rows() const { return time.size(); }
};

// Row i as the raw reader would have read it (before its plausibility check).
records::RawData RawRowAt(const RawColumns& columns, std::size_t i);

// Appends a row.
void AppendRawRow(RawColumns& columns, const records::RawData& row);

}  // namespace varometpy

namespace varometpy {

// The rows of a raw data file of the calibration's kind of instrument, each
// after the batch reader's plausibility check (an implausible row holds -1 in
// its pressure, temperatures and voltages, as quillon solves it). Throws
// std::runtime_error with the file and line of a malformed row.
RawColumns ReadRawFile(const std::string& path, records::InstrumentKind kind);

}  // namespace varometpy
