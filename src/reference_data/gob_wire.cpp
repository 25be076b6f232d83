/*
 * Turns integers, reals and texts into stream bytes and back, all on top of one unsigned form: the
 * Put functions end in PutUint, and the reader's typed reads begin with Uint. The reader checks
 * the bytes left before it advances, and its first failure blocks all later reads.
 */
#include "reference_data/gob_wire.h"

#include <bit>

namespace reference_data::gob {

void PutUint(std::string& out, std::uint64_t u) {
    if (u < 128) {
        out.push_back(static_cast<char>(u));
        return;
    }
    unsigned char bytes[8];
    int n = 0;
    while (u != 0) {
        bytes[n++] = static_cast<unsigned char>(u & 0xFF);
        u >>= 8;
    }
    // n is 1 to 8 here, so this byte is 255 down to 248 and cannot be taken for a one-byte value
    // below 128.
    out.push_back(static_cast<char>(256 - n));
    while (n > 0) out.push_back(static_cast<char>(bytes[--n]));
}

void PutInt(std::string& out, std::int64_t i) {
    const auto bits = static_cast<std::uint64_t>(i);
    // Complementing instead of negating keeps the smallest int64 from overflowing: -3 gives ~bits
    // = 2 and is sent as 5.
    PutUint(out, i < 0 ? ((~bits) << 1) | 1 : bits << 1);
}

void PutFloat(std::string& out, double d) {
    // The reversal turns the trailing zero bytes of round numbers into leading ones, which PutUint
    // drops: 1.0 is 3FF0000000000000, becomes F03F and takes three bytes, FE F0 3F.
    PutUint(out, __builtin_bswap64(std::bit_cast<std::uint64_t>(d)));
}

void PutString(std::string& out, std::string_view s) {
    PutUint(out, s.size());
    out.append(s);
}

void WireReader::Fail(std::string why) {
    if (error_.empty()) error_ = std::move(why) + " at byte " + std::to_string(Offset());
}

bool WireReader::Uint(std::uint64_t& u) {
    if (!ok()) return false;
    if (at_ == end_) {
        Fail("stream ends inside a value");
        return false;
    }
    const unsigned char b = *at_;
    if (b < 128) {
        ++at_;
        u = b;
        return true;
    }
    // First bytes 128 to 247 give lengths 128 down to 9, which no 64-bit value needs, so they are
    // refused.
    const int n = 256 - b;
    if (n > 8) {
        Fail("invalid unsigned integer length");
        return false;
    }
    // The extra 1 is the length byte, not yet consumed, so a failure reports its offset.
    if (Left() < static_cast<std::size_t>(n) + 1) {
        Fail("stream ends inside a value");
        return false;
    }
    ++at_;
    u = 0;
    for (int k = 0; k < n; ++k) u = (u << 8) | *at_++;
    return true;
}

bool WireReader::Int(std::int64_t& i) {
    std::uint64_t u = 0;
    if (!Uint(u)) return false;
    // i = u / 2 when bit 0 is clear, else -(u / 2) - 1 (the complement).
    const std::uint64_t half = u >> 1;
    i = static_cast<std::int64_t>((u & 1) ? ~half : half);
    return true;
}

bool WireReader::Float(double& d) {
    std::uint64_t u = 0;
    if (!Uint(u)) return false;
    d = std::bit_cast<double>(__builtin_bswap64(u));
    return true;
}

bool WireReader::Count(std::uint64_t& n) {
    if (!Uint(n)) return false;
    if (n > Left()) {
        Fail("element count " + std::to_string(n) + " exceeds the bytes left");
        return false;
    }
    return true;
}

bool WireReader::String(std::string& s) {
    std::uint64_t n = 0;
    if (!Count(n)) return false;
    s.assign(reinterpret_cast<const char*>(at_), static_cast<std::size_t>(n));
    at_ += n;
    return true;
}

bool WireReader::Skip(std::uint64_t n) {
    if (!ok()) return false;
    if (n > Left()) {
        Fail("stream ends inside a value");
        return false;
    }
    at_ += n;
    return true;
}

}  // namespace reference_data::gob
