// Wire primitives of the self-describing binary stream of atmParam.data
// (the encoding of Go's encoding/gob package): unsigned and signed integers,
// reals and texts, shared by the stream reader and writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace reference_data::gob {

// Type numbers the format predefines.
inline constexpr std::int64_t BoolId = 1, IntId = 2, UintId = 3, FloatId = 4, BytesId = 5, StringId = 6,
                              ComplexId = 7, InterfaceId = 8;
// Numbers the reference encoder gives the three types of a Data stream.
inline constexpr std::int64_t FirstUserId = 65;

// Appends u: one byte below 128, else the negated byte count and the
// big-endian bytes without leading zeros (256 -> FE 01 00).
void PutUint(std::string& out, std::uint64_t u);
// Bit 0 carries the sign: 2i for i >= 0, 2(-i) - 1 for i < 0.
void PutInt(std::string& out, std::int64_t i);
// The IEEE bits with their byte order reversed, sent as an unsigned integer.
void PutFloat(std::string& out, double d);
void PutString(std::string& out, std::string_view s);

// Reads primitives from a byte range; the first failure sticks and every
// later read fails too, so callers check ok() once after a group of reads.
class WireReader {
public:
    WireReader(const unsigned char* begin, const unsigned char* end, std::size_t base_offset = 0)
        : begin_(begin), at_(begin), end_(end), base_(base_offset) {}

    bool Uint(std::uint64_t& u);
    bool Int(std::int64_t& i);
    bool Float(double& d);
    bool String(std::string& s);
    // A count of elements that each need at least one byte: larger counts
    // than the bytes left cannot be right and are refused before allocating.
    bool Count(std::uint64_t& n);
    bool Skip(std::uint64_t n);

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    void Fail(std::string why);
    std::size_t Left() const { return static_cast<std::size_t>(end_ - at_); }
    // Offset of the next byte in the whole stream.
    std::size_t Offset() const { return base_ + static_cast<std::size_t>(at_ - begin_); }
    const unsigned char* At() const { return at_; }

private:
    const unsigned char* begin_;
    const unsigned char* at_;
    const unsigned char* end_;
    std::size_t base_;
    std::string error_;
};

}  // namespace reference_data::gob
