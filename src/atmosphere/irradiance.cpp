#include "atmosphere/irradiance.h"

#include <algorithm>

#include "records/constants.h"

namespace atmosphere {

namespace {

// Mean of the spectrum over [k, k + 1] nm; 0 for the last point.
double trapezoid(const numeric::Vector& spectrum, std::int64_t k) {
    const auto i = static_cast<std::size_t>(k);
    if (i + 1 >= spectrum.size()) return 0;
    return (spectrum[i] + spectrum[i + 1]) * 0.5;
}

}  // namespace

std::vector<double> calculateIrradiance(const numeric::Vector& spectrum, const std::vector<WavelengthPair>& wavelengths) {
    const auto n = static_cast<std::int64_t>(spectrum.size());
    std::vector<double> result(wavelengths.size(), 0.0);
    for (std::size_t j = 0; j < wavelengths.size(); ++j) {
        const auto [start, end] = wavelengths[j];
        if (start == end) {
            const std::int64_t k = records::GridIndex(start);
            if (k >= 0 && k < n) result[j] = trapezoid(spectrum, k);
            continue;
        }
        // Trapezoids [lambda, lambda + 1] for start <= lambda <= end - 1, in
        // ascending wavelength.
        const std::int64_t first = std::max<std::int64_t>(records::GridIndex(start), 0);
        const std::int64_t last = std::min<std::int64_t>(records::GridIndex(end - 1), n - 1);
        for (std::int64_t k = first; k <= last; ++k) result[j] += trapezoid(spectrum, k);
    }
    return result;
}

}  // namespace atmosphere
