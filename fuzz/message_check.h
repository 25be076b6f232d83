// A property every reader keeps on any input: a failure is reported in one
// short text (the file, the line, a bounded quote of the bad item), never an
// echo of the input. A longer text stops the fuzzer as a finding.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "records/error.h"

namespace fuzz {

inline constexpr std::size_t kMaxMessage = 1024;

inline void CheckMessage(const std::string& text) {
    if (text.size() > kMaxMessage) {
        std::fprintf(stderr, "message of %zu characters: %.300s...\n", text.size(), text.c_str());
        std::abort();
    }
}

inline void CheckMessage(const records::MaybeError& error) {
    if (error) CheckMessage(error->text);
}

}  // namespace fuzz
