#include "host/usable_cpus.h"

#include <gtest/gtest.h>

namespace {

using namespace host;

TEST(UsableCpus, AffinityMaskLoweredToTheCgroupQuota) {
    struct Case {
        const char* what;
        std::size_t affinity;
        unsigned hardware;
        std::optional<double> quota;
        std::size_t cpus;
    };
    const Case cases[] = {
        {"taskset -c 0 on 10 threads", 1, 10, std::nullopt, 1},
        {"no mask known: the hardware", 0, 8, std::nullopt, 8},
        {"nothing known", 0, 0, std::nullopt, 1},
        {"quota of 2 CPUs", 8, 8, 2.0, 2},
        {"quota of 1.5 CPUs: two threads share it", 8, 8, 1.5, 2},
        {"quota below one CPU", 8, 8, 0.1, 1},
        {"quota above the mask", 2, 8, 6.0, 2},
        {"quota, nothing else known", 0, 0, 3.0, 3},
        {"zero quota ignored", 4, 8, 0.0, 4},
    };
    for (const auto& c : cases) EXPECT_EQ(UsableCpus(c.affinity, c.hardware, c.quota), c.cpus) << c.what;
}

TEST(UsableCpus, CpuMaxLines) {
    struct Case {
        const char* text;
        std::optional<double> cpus;
    };
    const Case cases[] = {
        {"200000 100000\n", 2.0}, {"150000 100000", 1.5}, {"50000 100000\n", 0.5}, {"max 100000\n", std::nullopt},
        {"", std::nullopt},       {"100000", std::nullopt}, {"100000 0", std::nullopt}, {"-1 100000", std::nullopt},
        {"1e5 100000", std::nullopt}, {"200000 100000 7", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(CpuMaxQuota(c.text), c.cpus) << c.text;
}

TEST(UsableCpus, CgroupPathAndMountFromProc) {
    EXPECT_EQ(CgroupV2Path("12:cpu:/a\n0::/system.slice/slurmstepd.scope/job_7/step_0\n"),
              "/system.slice/slurmstepd.scope/job_7/step_0");
    EXPECT_EQ(CgroupV2Path("4:memory:/x\n1:cpu:/\n"), "");

    const auto hybrid = CgroupV2Mount(
        "25 20 0:22 / /sys/fs/cgroup/cpu rw,relatime shared:9 - cgroup cgroup rw,cpu\n"
        "31 20 0:28 / /sys/fs/cgroup/unified rw,relatime shared:10 - cgroup2 cgroup2 rw\n");
    ASSERT_TRUE(hybrid);
    EXPECT_EQ(hybrid->mountPoint, "/sys/fs/cgroup/unified");
    EXPECT_EQ(hybrid->root, "/");
    // No optional fields, and a mount point with an escaped space.
    const auto escaped = CgroupV2Mount("40 1 0:30 /job\\0401 /mnt/c\\040g rw - cgroup2 none rw\n");
    ASSERT_TRUE(escaped);
    EXPECT_EQ(escaped->mountPoint, "/mnt/c g");
    EXPECT_EQ(escaped->root, "/job 1");
    EXPECT_FALSE(CgroupV2Mount("25 20 0:22 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n"));
}

}  // namespace
