// A fixed set of worker threads that take tasks in the order they were given.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace batch {

class WorkQueue {
public:
    // Starts up to threads workers (fewer when the system refuses more; with
    // none at all, Submit runs each task at once on the caller's thread).
    explicit WorkQueue(std::size_t threads);
    // Drops the tasks not yet started, lets the running ones finish, joins.
    ~WorkQueue();
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    std::size_t Threads() const { return workers_.size(); }

    // The future is ready when the task has run (or was dropped).
    std::future<void> Submit(std::function<void()> task);

    // Drops the tasks not yet started; their futures become ready at once.
    void DropQueued();

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<void()>> tasks_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace batch
