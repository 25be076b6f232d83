// Shared machinery of the gas absorption steps: a gas absorbs over one band of
// the wavelength grid, its tabulated coefficients starting at the band's first
// grid index.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "atmosphere/constants.h"
#include "numeric/array.h"
#include "records/error.h"

namespace atmosphere::gas_band {

// Grid indices first ... first + count - 1 (wavelengths 280 + index nm).
struct Band {
    std::size_t first;
    std::size_t count;
};

// The band from first_nm to last_nm, both whole wavelengths on the grid and
// both included.
constexpr Band bandOf(std::int64_t first_nm, std::int64_t last_nm) {
    return {gridIndexOf(first_nm), static_cast<std::size_t>(last_nm - first_nm + 1)};
}

inline const numeric::Vector& rowOrEmpty(const numeric::Table& table, std::size_t row) {
    static const numeric::Vector empty;
    return row < table.size() ? table[row] : empty;
}

// Multiplies exp(-tau) into transmission and adds tau to depth over the band,
// ascending; tau(j) gives the optical depth at band element j. Multiplying by
// exp(-0) = 1 and adding 0 outside the band change nothing, so this equals the
// product and sum of whole zero-padded per-gas arrays, bit for bit. At most
// `available` band elements are read (the coefficient rows' common length).
template <class Tau>
void addGas(numeric::Vector& transmission, numeric::Vector& depth, Band band, std::size_t available, Tau tau) {
    const std::size_t count = std::min(band.count, available);
    const std::size_t end = std::min(band.first + count, transmission.size());
    for (std::size_t i = band.first; i < end; ++i) {
        const double t = tau(i - band.first);
        transmission[i] *= std::exp(-t);
        depth[i] += t;
    }
}

}  // namespace atmosphere::gas_band
