// Random bytes for the readers of untrusted input: size bytes from the
// generator, any of the 256 values or only those of alphabet.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <string_view>

namespace testsupport {

inline std::string Garbage(std::mt19937& rng, std::size_t size, std::string_view alphabet = {}) {
    std::string out(size, '\0');
    for (auto& c : out) {
        c = alphabet.empty() ? static_cast<char>(rng() & 0xff) : alphabet[rng() % alphabet.size()];
    }
    return out;
}

}  // namespace testsupport
