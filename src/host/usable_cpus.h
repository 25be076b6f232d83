// How many CPUs this process may use: the CPUs of its affinity mask (what
// taskset and Slurm's task binding set), lowered to the CPU time its cgroup v2
// quota allows (cpu.max, what Slurm's --cpus-per-task and container limits
// set). std::thread::hardware_concurrency counts the machine's CPUs and sees
// neither.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// The CPUs a cgroup v2 cpu.max line allows ("QUOTA PERIOD", both in
// microseconds; "max PERIOD" or an unreadable line: no quota).
std::optional<double> CpuMaxQuota(std::string_view cpuMax);

// The usable CPUs from the affinity mask's CPU count (0 when unknown), the
// machine's hardware threads (0 when unknown) and the tightest cgroup quota
// in CPUs: a quota of 1.5 CPUs lets 2 threads share it, never fewer than 1.
std::size_t UsableCpus(std::size_t affinityCpus, unsigned hardwareThreads, std::optional<double> quotaCpus);

// The process's cgroup v2 path from the text of /proc/self/cgroup (the line
// "0::PATH"); empty when there is none.
std::string CgroupV2Path(std::string_view procSelfCgroup);

// The mount point and mounted root of the cgroup v2 file system from the text
// of /proc/self/mountinfo; nullopt when none is mounted.
struct CgroupMount {
    std::string mountPoint;
    std::string root;
};
std::optional<CgroupMount> CgroupV2Mount(std::string_view mountInfo);

// UsableCpus for this process: sched_getaffinity, and cpu.max of its cgroup
// and of every cgroup above it up to the mount.
std::size_t UsableCpusOfThisProcess();

}  // namespace host
