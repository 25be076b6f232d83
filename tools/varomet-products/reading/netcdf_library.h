// The one lock of the process around the netCDF-C library, for the readers
// here and the writer of the products (netcdf/netcdf_file.h).
//
// netCDF-C 4.9 is not thread-safe (its open files and dispatch tables are
// global lists without a lock), so no two threads may be inside it at once.
// HDF5 below it is built thread-safe in Debian, but that safety is one global
// lock of its own: the deflate of a chunk runs inside it either way. Days are
// therefore made in separate processes for --jobs (main.cpp), each with its
// own library; this lock keeps a process that uses threads correct.
#pragma once

#include <mutex>

namespace reading {

[[nodiscard]] std::unique_lock<std::mutex> LockNetcdfLibrary();

}  // namespace reading
