// The order in which scratch stations are run and the threads each gets.
//
// The stations differ widely in size: a calibration interpolated day by day
// makes one station per day, while the days after the last calibration
// share one station that may hold weeks of rows. Run in date order, such a
// station starts last and runs alone on one thread while the other cores
// idle. Started largest first (longest-processing-time-first list
// scheduling, Graham 1969: within 4/3 of the best makespan) the small
// stations fill the cores around it; a station holding a large share of
// all rows also gets that share of the cores.
#pragma once

#include <cstddef>
#include <vector>

namespace reprocess {

// Indices of the stations, most rows first; equal sizes keep their order.
std::vector<std::size_t> LargestFirst(const std::vector<std::size_t>& rows);

// The threads of a station holding `rows` of `totalRows` on `jobs` cores:
// its share of the cores, rounded down, at least 1 and at most jobs.
unsigned ThreadsOfShare(std::size_t rows, std::size_t totalRows, unsigned jobs);

}  // namespace reprocess
