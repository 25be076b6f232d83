// Days made on several processes (varomet-products --jobs N).
//
// Why processes and not threads: netCDF-C 4.9 is not thread-safe, so every
// call into it holds one lock of the process (reading/netcdf_library.h), and
// the deflate of the products' spectra runs inside those calls (in HDF5,
// whose own thread safety is one global lock as well). Days on threads
// therefore wait for each other's compression (three threads gave 1.9x);
// days in processes each have their own library and scale with the CPUs.
//
// The workers are forked from the one thread of the program after the
// station is read; each takes the next day from a counter in shared memory,
// makes it, and sends its report to the parent through its own pipe. The
// parent prints each report whole as it arrives. A worker dies with the
// parent (PR_SET_PDEATHSIG); a worker that dies (a signal, a crash) is named
// with the day it was making, which counts as failed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace products_main {

// What a day prints: its lines for standard output and standard error, and
// whether it was made in full.
struct DayReport {
    std::string out, err;
    bool ok = true;
};

// Runs day(d) for every d < days on `processes` processes (in this process
// alone when processes is 1), printing each report whole; name(d) names a
// day in the message about a worker that died. True when every day was ok.
bool RunDays(std::size_t days, unsigned processes, const std::function<DayReport(std::size_t)>& day,
             const std::function<std::string(std::size_t)>& name);

}  // namespace products_main
