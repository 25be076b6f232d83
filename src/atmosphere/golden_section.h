// Golden-section search for the minimum of a one-dimensional objective, shared
// by the Angstrom exponent, ozone column and water-vapour column retrievals.
//
// Each step evaluates both interior points afresh:
//   d = high - low; x0 = low + d * ratio; x1 = high - d * ratio;
// then stops when d < 0.001, or else moves one bound towards the smaller value.
// A not-a-number objective value compares false with everything and therefore
// never moves a bound; the search then runs out its step limit.
#pragma once

#include <cstdint>

namespace atmosphere {

// What happens when f(x0) equals f(x1).
enum class GoldenTie {
    KeepInterval,  // neither bound moves (Angstrom exponent)
    MoveLow,       // f(x0) <= f(x1) raises the lower bound (ozone, water vapour)
};

struct GoldenResult {
    bool converged = false;
    double low = 0, high = 0;  // the final interval
    double f0 = 0, f1 = 0;     // objective at x0 and x1 of the last step
    double x1 = 0;             // the last point evaluated
    std::int64_t steps = 0;    // steps performed
};

inline constexpr double golden_interval_tolerance = 1.0 / 1000;

// objective: double(double x), called twice per step (x0 first, then x1); it
// must not allocate if the search is to stay allocation-free.
template <class Objective>
GoldenResult goldenSectionSearch(double low, double high, double ratio, std::int64_t max_steps, GoldenTie tie,
                                 Objective&& objective) {
    GoldenResult r;
    for (std::int64_t step = 0; step < max_steps; ++step) {
        const double d = high - low;
        const double x0 = low + d * ratio;
        const double x1 = high - d * ratio;
        const double f0 = objective(x0);
        const double f1 = objective(x1);
        r.f0 = f0;
        r.f1 = f1;
        r.x1 = x1;
        r.steps = step + 1;
        if (d < golden_interval_tolerance) {
            r.converged = true;
            break;
        }
        if (tie == GoldenTie::MoveLow) {
            if (f0 <= f1) {
                low = x1;
            } else if (f0 > f1) {
                high = x0;
            }
        } else {
            if (f0 < f1) {
                low = x1;
            } else if (f0 > f1) {
                high = x0;
            }
        }
    }
    r.low = low;
    r.high = high;
    return r;
}

}  // namespace atmosphere
