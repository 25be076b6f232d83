/*
 * Hands out the one function-local mutex, already locked, in a guard.
 */
#include "reading/netcdf_library.h"

namespace reading {

std::unique_lock<std::mutex> LockNetcdfLibrary() {
    static std::mutex mutex;
    return std::unique_lock<std::mutex>(mutex);
}

}  // namespace reading
