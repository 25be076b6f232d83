/*
 * Turns a sampled curve into one mean value per whole nanometre, joining the samples by straight
 * lines and integrating from nm - 0.5 to nm + 0.5.
 */
#include "bin_average.h"

namespace atmparam {

std::optional<numeric::Table> BinAverage(const std::vector<double>& x, const std::vector<double>& y, int firstNm,
                                         int lastNm) {
    // The samples must reach the outer bin edges: bins 300 to 310 need data from 299.5 to 310.5.
    if (x.size() < 2 || x.size() != y.size() || x.front() > firstNm - 0.5 || x.back() < lastNm + 0.5) return std::nullopt;
    // Written as a negated comparison so that NaN is refused too.
    for (std::size_t i = 1; i < x.size(); ++i)
        if (!(x[i] > x[i - 1])) return std::nullopt;
    // Integral of the curve from x[0] to nm (trapezoids; nm never decreases).
    std::size_t seg = 0;
    double done = 0;  // integral up to x[seg]
    // Keeps seg and done between calls, so each edge continues from the last one.
    auto integral = [&](double nm) {
        while (seg + 1 < x.size() && x[seg + 1] <= nm) {
            done += 0.5 * (y[seg] + y[seg + 1]) * (x[seg + 1] - x[seg]);
            ++seg;
        }
        if (seg + 1 == x.size()) return done;  // nm is the last point
        const double f = (nm - x[seg]) / (x[seg + 1] - x[seg]);
        const double y_nm = y[seg] + f * (y[seg + 1] - y[seg]);
        return done + 0.5 * (y[seg] + y_nm) * (nm - x[seg]);
    };
    numeric::Table binned(2);
    double below = integral(firstNm - 0.5);
    for (int nm = firstNm; nm <= lastNm; ++nm) {
        const double above = integral(nm + 0.5);
        binned[0].push_back(nm);
        // The bin is 1 nm wide, so its integral is already the mean.
        binned[1].push_back(above - below);
        below = above;
    }
    return binned;
}

}  // namespace atmparam
