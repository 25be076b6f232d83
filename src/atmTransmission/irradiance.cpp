#include "atmTransmission/irradiance.h"

namespace atmTransmission {

std::vector<double> calculateIrradiance(const numgo::Vector& spectrum, const std::vector<WavelengthRange>& wavelengths) {
    std::vector<double> result(wavelengths.size(), 0.0);
    const std::size_t n = spectrum.size();
    for (std::size_t k = 0; k < n; ++k) {
        // Mean of the two neighbouring grid values: the trapezoid k .. k + 1 nm.
        const double p = k + 1 < n ? (spectrum[k] + spectrum[k + 1]) * 0.5 : 0.0;
        const auto lambda = static_cast<std::int64_t>(280 + k);
        for (std::size_t j = 0; j < wavelengths.size(); ++j) {
            const std::int64_t start = wavelengths[j][0];
            const std::int64_t end = wavelengths[j][1];
            if (start <= lambda && lambda <= end - 1) result[j] += p;
            if (start == end && end == lambda) result[j] = p;
        }
    }
    return result;
}

}  // namespace atmTransmission
