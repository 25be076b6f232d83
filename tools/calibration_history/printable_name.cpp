#include "calibration_history/printable_name.h"

#include <fmt/format.h>

namespace calibration_history {

namespace {

// The length of the well-formed UTF-8 sequence at the start of s that
// encodes no control character, 0 when there is none (RFC 3629: no
// overlong forms, no surrogates, nothing above U+10FFFF).
std::size_t printableSequence(std::string_view s) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(0);
    if (b0 >= 0x20 && b0 < 0x7F) return b0 == '\\' ? 0 : 1;
    std::size_t n = 0;
    unsigned low = 0x80, high = 0xBF;  // range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
        if (b0 == 0xC2) low = 0xA0;  // U+0080..U+009F are the C1 controls
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        if (b0 == 0xE0) low = 0xA0;
        if (b0 == 0xED) high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (s.size() < n || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return n;
}

}  // namespace

std::string PrintableName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    while (!name.empty()) {
        const std::size_t n = printableSequence(name);
        if (n == 0) {
            out += fmt::format("\\x{:02X}", static_cast<unsigned char>(name.front()));
            name.remove_prefix(1);
            continue;
        }
        out.append(name.substr(0, n));
        name.remove_prefix(n);
    }
    return out;
}

}  // namespace calibration_history
