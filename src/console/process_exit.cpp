#include "console/process_exit.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace console {

void ExitWithPause(ExitHandlers handlers) {
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::nanoseconds(5'000'000'000));
    if (handlers == ExitHandlers::Skip) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    std::exit(0);
}

void ExitNow() {
    std::fflush(stdout);
    std::exit(0);
}

}  // namespace console
