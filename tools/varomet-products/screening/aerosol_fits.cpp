/*
 * Fits lines by closed-form least squares and measures their misfit. FlatOffsetResidual takes the
 * offset from FlatOffset and derives the slope from it; PowerLawResidual fits logarithms but
 * converts back before taking residuals, so both misfits are in optical depth and can be compared.
 * Unusable input gives NaN, and aod needs an entry for each wavelength.
 */
#include "screening/aerosol_fits.h"

#include <cmath>

namespace screening {

namespace {

bool valid(double v) { return std::isfinite(v); }

}  // namespace

double FlatOffset(const std::vector<double>& wavelengths, const std::vector<double>& aod, double alpha) {
    // Normal equations of aod_k = beta x_k + c, x_k = (lambda_k/1000)^-alpha.
    double sx = 0, sxx = 0, sy = 0, sxy = 0;
    const double n = static_cast<double>(wavelengths.size());
    for (std::size_t k = 0; k < wavelengths.size(); ++k) {
        if (!valid(aod[k])) return NAN;
        const double x = std::pow(wavelengths[k] / 1000, -alpha);
        sx += x;
        sxx += x * x;
        sy += aod[k];
        sxy += x * aod[k];
    }
    const double det = n * sxx - sx * sx;
    // Zero when all x are equal: alpha 0 at six wavelengths gives 6 * 6 - 6 * 6. The negated test
    // catches NaN as well.
    if (!(std::fabs(det) > 0)) return NAN;
    // For x = 1, 2 and aod = 0.3, 0.5 the sums are 3, 5, 0.8 and 1.3, det is 1, and c = 5 * 0.8 -
    // 3 * 1.3 = 0.1.
    return (sxx * sy - sx * sxy) / det;
}

double FlatOffsetResidual(const std::vector<double>& wavelengths, const std::vector<double>& aod, double alpha) {
    const double c = FlatOffset(wavelengths, aod, alpha);
    if (!valid(c)) return NAN;
    // beta from the same normal equations: the mean of (aod - c) / x weighted by x^2.
    double sxx = 0, sxy = 0;
    for (std::size_t k = 0; k < wavelengths.size(); ++k) {
        const double x = std::pow(wavelengths[k] / 1000, -alpha);
        sxx += x * x;
        sxy += x * (aod[k] - c);
    }
    const double beta = sxy / sxx;
    double sum = 0;
    for (std::size_t k = 0; k < wavelengths.size(); ++k) {
        const double e = aod[k] - (beta * std::pow(wavelengths[k] / 1000, -alpha) + c);
        sum += e * e;
    }
    return std::sqrt(sum / static_cast<double>(wavelengths.size()));
}

double PowerLawResidual(const std::vector<double>& wavelengths, const std::vector<double>& aod) {
    // Least squares of ln aod = ln beta - alpha ln lambda.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double n = static_cast<double>(wavelengths.size());
    for (std::size_t k = 0; k < wavelengths.size(); ++k) {
        // Negated so that NaN is refused along with zero and negative values.
        if (!(aod[k] > 0)) return NAN;
        const double x = std::log(wavelengths[k]), y = std::log(aod[k]);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double det = n * sxx - sx * sx;
    if (!(std::fabs(det) > 0)) return NAN;
    const double slope = (n * sxy - sx * sy) / det;
    const double intercept = (sy - slope * sx) / n;
    double sum = 0;
    for (std::size_t k = 0; k < wavelengths.size(); ++k) {
        const double e = aod[k] - std::exp(intercept + slope * std::log(wavelengths[k]));
        sum += e * e;
    }
    return std::sqrt(sum / n);
}

}  // namespace screening
