// How many rows the batch solves at once.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace batch {

// The most threads the batch uses (two rows in flight per thread, about
// 0.4 MB each, keep the run below 250 MB even then).
inline constexpr std::size_t kMaxBatchThreads = 256;

struct BatchThreadSetting {
    std::size_t threads = 1;
    // A console line when the variable's value was not used.
    std::optional<std::string> notice;
};

// From the value of QUILLON_THREADS (null when it is not set) and the CPUs
// the process may use (host/usable_cpus.h; 0 when unknown): a whole number from 1
// to kMaxBatchThreads is used as given (1 solves row after row on the batch's
// own thread); without the variable, or with a value that is not such a
// number (ignored with a notice), the usable CPUs, at most kMaxBatchThreads.
BatchThreadSetting BatchThreads(const char* value, std::size_t usableCpus);

}  // namespace batch
