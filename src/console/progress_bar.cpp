#include "console/progress_bar.h"

#include <algorithm>
#include <cstdio>

namespace console {

namespace {

// "[" cells "] " and a percentage right-aligned in four characters.
constexpr int kCells = ProgressBar::kWidth - 7;

}  // namespace

ProgressBar::ProgressBar(std::int64_t total, std::ostream& out, std::chrono::milliseconds interval)
    : total_(total), out_(out), interval_(interval) {}

ProgressBar::~ProgressBar() { Stop(); }

std::string ProgressBar::Render(std::int64_t count, std::int64_t total) {
    const std::int64_t shown = total > 0 ? std::clamp<std::int64_t>(count, 0, total) : 0;
    const std::int64_t filled = total > 0 ? shown * kCells / total : kCells;
    const std::int64_t percent = total > 0 ? shown * 100 / total : 100;
    std::string line = "[";
    line.append(static_cast<std::size_t>(filled), '=');
    line.append(static_cast<std::size_t>(kCells - filled), '-');
    char tail[32];
    std::snprintf(tail, sizeof tail, "] %3lld%%", static_cast<long long>(percent));
    line += tail;
    return line;
}

void ProgressBar::draw() {
    // One write per redraw, so the line is never torn by another writer.
    const std::string line = "\r" + Render(Count(), total_);
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
    out_.flush();
}

void ProgressBar::Start() {
    if (redraw_.joinable()) return;
    draw();
    active_ = true;
    redraw_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, interval_, [this] { return stopping_; })) draw();
    });
}

void ProgressBar::stopThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (redraw_.joinable()) redraw_.join();
}

void ProgressBar::Finish() {
    stopThread();
    draw();
    out_ << '\n' << std::flush;
    active_ = false;
}

void ProgressBar::Stop() {
    stopThread();
    if (!active_) return;
    out_ << '\n' << std::flush;
    active_ = false;
}

}  // namespace console
