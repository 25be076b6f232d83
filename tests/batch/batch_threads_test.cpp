/*
 * Checks how the number of batch threads follows from a setting's text and the hardware's own
 * count, and that work dropped from a queue before it starts never runs. The first test runs a
 * table of texts through BatchThreads and pins one notice word for word; the second holds a
 * queue's only worker on a promise, so a later task is certain to be still waiting when it is
 * dropped.
 */
#include "batch/batch_threads.h"

#include <gtest/gtest.h>

#include <future>

#include "batch/work_queue.h"

namespace {

using batch::BatchThreads;

TEST(BatchThreads, AWholeNumberFrom1To256ElseTheHardwareThreads) {
    struct Case {
        const char* value;
        unsigned hardware;
        std::size_t threads;
        bool notice;
    };
    // An unset value takes the hardware count without a notice, held within 1 to 256: 0 gives 1
    // and 1000 gives 256.
    const Case cases[] = {
        {nullptr, 8, 8, false}, {nullptr, 0, 1, false}, {"1", 8, 1, false},     {"3", 8, 3, false},
        {"256", 8, 256, false}, {"0", 8, 8, true},      {"-2", 8, 8, true},     {"257", 8, 8, true},
        {nullptr, 1000, 256, false},
        {"4x", 8, 8, true},     {" 4", 8, 8, true},     {"", 8, 8, true},       {"99999999999999999999", 4, 4, true},
    };
    for (const auto& c : cases) {
        const auto setting = BatchThreads(c.value, c.hardware);
        const std::string what = c.value ? c.value : "(unset)";
        EXPECT_EQ(setting.threads, c.threads) << what;
        EXPECT_EQ(setting.notice.has_value(), c.notice) << what;
    }
    EXPECT_EQ(*BatchThreads("many", 6).notice,
              "QUILLON_THREADS=\"many\" is not a whole number from 1 to 256; using 6 threads.");
}

// Tasks not yet started can be dropped: their futures are ready at once, so
// a batch that stops early never waits on them.
TEST(WorkQueue, DroppedTasksNeverRunAndDoNotBlock) {
    batch::WorkQueue queue(1);
    std::promise<void> started;
    std::promise<void> release;
    auto gate = release.get_future().share();
    auto first = queue.Submit([&started, gate] {
        started.set_value();
        gate.wait();
    });
    started.get_future().wait();  // the one worker is busy
    bool ran = false;
    auto second = queue.Submit([&ran] { ran = true; });
    queue.DropQueued();
    EXPECT_EQ(second.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    // The first task waits on this promise, so get() before it would block forever.
    release.set_value();
    first.get();
    EXPECT_FALSE(ran);
}

}  // namespace
