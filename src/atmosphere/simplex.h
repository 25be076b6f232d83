// Nelder-Mead simplex in two dimensions (Nelder and Mead, The Computer
// Journal 7 (1965) 308), as the Angstrom fit refines alpha and beta:
// reflection 1, expansion 2, contraction 1/2 and shrink 1/2 towards the best
// vertex, with these rules for ties and stagnation:
//
// - Ordering: the first vertex with the smallest value is the best, the first
//   with the largest the worst, the remaining one the middle (three equal
//   values keep the order 0, 2, 1 -> best 0, worst 0, middle 2).
// - A reflected value equal to the best or the middle one, or not a number,
//   leaves the simplex as it is.
// - The search ends when the best value falls below the tolerance (then
//   `reached_tolerance`), after `max_iterations`, or once the best value has
//   stood unchanged over four successive iterations `stagnation_limit` times.
//
// Each vertex keeps its value until it moves: the objective is evaluated
// once per new vertex. The result is the best vertex of the last ordering.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace atmosphere {

struct SimplexPoint {
    double x = 0, y = 0;
};

struct SimplexResult {
    SimplexPoint best;
    double value = 0;
    bool reached_tolerance = false;
    std::size_t iterations = 0;  // orderings performed
};

// objective: double(const SimplexPoint&); it must not allocate if the search
// is to stay allocation-free.
template <class Objective>
SimplexResult simplexMinimize(const std::array<SimplexPoint, 3>& start, double tolerance, std::size_t max_iterations,
                              std::int64_t stagnation_limit, Objective&& objective) {
    std::array<SimplexPoint, 3> x = start;
    std::array<double, 3> f{};
    for (std::size_t i = 0; i < 3; ++i) f[i] = objective(x[i]);
    // The best values of the last four iterations.
    std::array<double, 4> history{};
    std::int64_t stop_counter = 0;
    SimplexResult result;

    for (std::size_t s = 0; s < max_iterations; ++s) {
        std::size_t best = 0, worst = 0, middle = 0;
        for (std::size_t i = 1; i < 3; ++i) {
            if (f[i] < f[best]) best = i;
            if (f[i] > f[worst]) worst = i;
        }
        for (std::size_t i = 0; i < 3; ++i) {
            if (i != best && i != worst) middle = i;
        }
        const std::array<SimplexPoint, 3> xo{x[best], x[middle], x[worst]};
        const std::array<double, 3> fo{f[best], f[middle], f[worst]};
        x = xo;
        f = fo;
        result.iterations = s + 1;

        if (tolerance > f[0]) {
            result.reached_tolerance = true;
            break;
        }
        history[s % 4] = f[0];
        if (s > 2 && history[(s - 1) % 4] == f[0] && history[(s - 2) % 4] == f[0] && history[(s - 3) % 4] == f[0])
            stop_counter += 1;
        if (stop_counter >= stagnation_limit) break;

        const SimplexPoint c{(x[1].x + x[0].x) * 0.5, (x[1].y + x[0].y) * 0.5};
        const SimplexPoint r{(c.x - x[2].x) + c.x, (c.y - x[2].y) + c.y};
        const double f_r = objective(r);
        if (f[0] < f_r && f_r < f[1]) {
            x[2] = r;
            f[2] = f_r;
        } else if (f_r < f[0]) {
            const SimplexPoint e{(r.x - c.x) + r.x, (r.y - c.y) + r.y};
            const double f_e = objective(e);
            if (f_e < f_r) {
                x[2] = e;
                f[2] = f_e;
            } else {
                x[2] = r;
                f[2] = f_r;
            }
        } else if (f_r > f[1]) {
            const SimplexPoint k{(x[2].x - c.x) * 0.5 + c.x, (x[2].y - c.y) * 0.5 + c.y};
            const double f_k = objective(k);
            if (f_k < f[2]) {
                x[2] = k;
                f[2] = f_k;
            } else {
                for (std::size_t i = 1; i < 3; ++i) {
                    x[i] = {(x[i].x - x[0].x) * 0.5 + x[0].x, (x[i].y - x[0].y) * 0.5 + x[0].y};
                    f[i] = objective(x[i]);
                }
            }
        }
        // Otherwise (a tie with the best or middle value, or NaN) the simplex stays.
    }
    result.best = x[0];
    result.value = f[0];
    return result;
}

}  // namespace atmosphere
