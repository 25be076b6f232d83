// Shared machinery of the gas absorption steps: a gas absorbs over one band of
// the wavelength grid, its tabulated coefficients starting at the band's first
// grid index.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "numgo/array.h"
#include "variables/error.h"

namespace atmTransmission::gas_band {

// Grid indices first ... first + count - 1 (wavelengths 280 + index nm).
struct Band {
    std::size_t first;
    std::size_t count;
};

inline const numgo::Vector& rowOrEmpty(const numgo::Table& table, std::size_t row) {
    static const numgo::Vector empty;
    return row < table.size() ? table[row] : empty;
}

// A data fault when the rows 1 ... last_row of a gas table hold fewer values
// than the band has grid indices.
inline variables::MaybeError requireRows(const numgo::Table& table, std::string_view name, std::size_t last_row,
                                         Band band) {
    for (std::size_t row = 1; row <= last_row; ++row) {
        const std::size_t have = rowOrEmpty(table, row).size();
        if (have < band.count) {
            return variables::Error{"atmParam.data: absorption table " + std::string(name) + " row " +
                                    std::to_string(row) + " holds " + std::to_string(have) + " values, " +
                                    std::to_string(band.count) + " needed"};
        }
    }
    return std::nullopt;
}

// Multiplies exp(-tau) into transmission and adds tau to depth over the band,
// ascending; tau(j) gives the optical depth at band element j. Multiplying by
// exp(-0) = 1 and adding 0 outside the band change nothing, so this equals the
// product and sum of whole zero-padded per-gas arrays, bit for bit. At most
// `available` band elements are read (the coefficient rows' common length).
template <class Tau>
void addGas(numgo::Vector& transmission, numgo::Vector& depth, Band band, std::size_t available, Tau tau) {
    const std::size_t count = std::min(band.count, available);
    const std::size_t end = std::min(band.first + count, transmission.size());
    for (std::size_t i = band.first; i < end; ++i) {
        const double t = tau(i - band.first);
        transmission[i] *= std::exp(-t);
        depth[i] += t;
    }
}

}  // namespace atmTransmission::gas_band
