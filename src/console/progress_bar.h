// The console progress bar of the batch loop: one line of exactly 60
// characters, "[=====-----...] 45%", without counters or a time-left
// estimate, redrawn in place every 2 seconds by a background thread while the
// processing thread advances the count with atomic increments.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

namespace console {

class ProgressBar {
public:
    static constexpr int kWidth = 60;

    explicit ProgressBar(std::int64_t total, std::ostream& out = std::cout,
                         std::chrono::milliseconds interval = std::chrono::seconds(2));
    // Stops an unfinished bar as Stop does.
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Draws the bar and starts the redraws.
    void Start();

    // Advances the count by one; safe from any thread.
    void Increment() { count_.fetch_add(1, std::memory_order_relaxed); }

    std::int64_t Count() const { return count_.load(std::memory_order_relaxed); }

    // Stops the redraws, draws the final state and ends the line.
    void Finish();

    // Stops the redraws of a bar left unfinished and ends its line, so that a
    // message written next starts on a line of its own.
    void Stop();

    // The 60 characters of the bar at count of total.
    static std::string Render(std::int64_t count, std::int64_t total);

private:
    void draw();
    void stopThread();

    const std::int64_t total_;
    std::ostream& out_;
    const std::chrono::milliseconds interval_;
    std::atomic<std::int64_t> count_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool active_ = false;  // drawn and not yet ended with a line break
    std::thread redraw_;
};

}  // namespace console
