/*
 * Decides the order of the runs by sorting indices, not the rows themselves, and each run's thread
 * count.
 */
#include "run_schedule.h"

#include <algorithm>
#include <numeric>

namespace reprocess {

std::vector<std::size_t> LargestFirst(const std::vector<std::size_t>& rows) {
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rows[a] > rows[b]; });
    return order;
}

unsigned ThreadsOfShare(std::size_t rows, std::size_t totalRows, unsigned jobs) {
    if (totalRows == 0 || jobs <= 1) return 1;
    // rows * jobs stays far inside 64 bits for any real archive.
    const std::size_t share = rows * jobs / totalRows;
    // With 8 jobs, 600 of 1000 rows give 4800 / 1000 = 4 threads; 10 rows give 0, raised to 1.
    return static_cast<unsigned>(std::clamp<std::size_t>(share, 1, jobs));
}

}  // namespace reprocess
