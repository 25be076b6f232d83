/*
 * Settles the thread count by taking the clamped CPU count first, then letting a fully valid
 * setting replace it.
 */
#include "batch/batch_threads.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace batch {

BatchThreadSetting BatchThreads(const char* value, std::size_t usableCpus) {
    BatchThreadSetting setting;
    setting.threads = std::clamp<std::size_t>(usableCpus, 1, kMaxBatchThreads);
    if (value == nullptr) return setting;
    const std::string_view text(value);
    std::size_t threads = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), threads);
    // The end check refuses trailing text: "8x" parses as 8 but stops at the x. Empty text, a sign
    // or an overflow sets error instead.
    if (error == std::errc() && end == text.data() + text.size() && threads >= 1 && threads <= kMaxBatchThreads) {
        setting.threads = threads;
        return setting;
    }
    setting.notice = "QUILLON_THREADS=\"" + std::string(text.substr(0, 32)) + "\" is not a whole number from 1 to " +
                     std::to_string(kMaxBatchThreads) + "; using " + std::to_string(setting.threads) + " threads.";
    return setting;
}

}  // namespace batch
