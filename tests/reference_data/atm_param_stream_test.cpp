// Wire primitives and malformed streams of the atmParam.data codec. The
// agreement with Go's own encoder is proven in tests/gob_interop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "reference_data/atm_param_reader.h"
#include "reference_data/atm_param_writer.h"
#include "reference_data/gob_wire.h"

namespace {

using namespace reference_data;

std::string Hex(const std::string& bytes) {
    std::string out;
    // Two hex digits, the space and the terminating null fill the four characters exactly.
    char two[4];
    for (const unsigned char b : bytes) {
        std::snprintf(two, sizeof two, "%02X ", b);
        out += two;
    }
    // Drops the space after the last byte. The guard is needed because pop_back on an empty string
    // is undefined.
    if (!out.empty()) out.pop_back();
    return out;
}

TEST(AtmParamStream, PrimitivesEncodeAsPublished) {
    std::string out;
    // Values above 127 start with the negated byte count: 256 needs two bytes, so -2 is written as
    // FE, then 01 00 with the high byte first.
    gob::PutUint(out, 256);
    EXPECT_EQ(Hex(out), "FE 01 00");
    out.clear();
    // A float travels as its 64 bits in reversed byte order, which makes round numbers short: 17.0
    // is 4031000000000000 in hex, reversed 3140, hence FE 31 40.
    gob::PutFloat(out, 17.0);
    EXPECT_EQ(Hex(out), "FE 31 40");
    out.clear();
    gob::PutFloat(out, 0.0);
    EXPECT_EQ(Hex(out), "00");
    out.clear();
    // The sign moves to the lowest bit, and negative values are complemented first: -65 becomes 64
    // * 2 + 1 = 129 (FF 81), 65 becomes 130 (FF 82), and -1 becomes 1, a single byte.
    gob::PutInt(out, -65);
    gob::PutInt(out, 65);
    gob::PutInt(out, -1);
    EXPECT_EQ(Hex(out), "FF 81 FF 82 01");
}

TEST(AtmParamStream, PrimitivesReadBack) {
    // The values sit at the edges of the encoding: 127 is the last to fit one byte, 128 the first
    // with a length byte, and ~0 fills all eight. Among the signed ones, 63 and -64 map to 126 and
    // 127, still one byte.
    const std::uint64_t uints[] = {0, 127, 128, 255, 256, 65535, 1ull << 40, ~0ull};
    const std::int64_t ints[] = {0, 1, -1, 63, -64, 1 << 20, INT64_MIN, INT64_MAX};
    std::string out;
    for (auto u : uints) gob::PutUint(out, u);
    for (auto i : ints) gob::PutInt(out, i);
    gob::PutString(out, "Data");
    const auto* p = reinterpret_cast<const unsigned char*>(out.data());
    // The bytes carry no type marks, so the reads must follow the order of the writes. Left()
    // being 0 at the end shows that the reads consumed exactly what was written.
    gob::WireReader in(p, p + out.size());
    for (auto u : uints) {
        std::uint64_t got = 0;
        EXPECT_TRUE(in.Uint(got));
        EXPECT_EQ(got, u);
    }
    for (auto i : ints) {
        std::int64_t got = 0;
        EXPECT_TRUE(in.Int(got));
        EXPECT_EQ(got, i);
    }
    std::string s;
    EXPECT_TRUE(in.String(s));
    EXPECT_EQ(s, "Data");
    EXPECT_EQ(in.Left(), 0u);
}

TEST(AtmParamStream, MalformedStreamsFailWithTheirCause) {
    records::Data data;
    data.IC = {{1, 2, 3}};
    const std::string good = EncodeAtmParam(data);
    const std::string empty = EncodeAtmParam({});
    const std::string definitions = empty.substr(0, empty.size() - 4);  // the empty value: 03 FF 82 00
    // Cutting by the length of the definitions works because they are the same bytes whatever the
    // record holds.
    const std::string value = good.substr(definitions.size());
    // Streams with null bytes need the explicit length, or the string would end at the first one.
    // In the hand-made messages the first byte is the length of the rest, and FF 82 is type id 65,
    // the record. Field numbers are sent as steps from -1, so 37 (55) reaches field 54, one past
    // the last index 53, and 35 (53) reaches field 52, whose row count 7F claims 127 rows with two
    // bytes left.
    const struct {
        std::string stream;
        std::string cause;
    } cases[] = {
        {"", "holds no Data record"},
        {definitions, "holds no Data record"},
        {good.substr(0, good.size() - 3), "stream ends inside a message"},
        {std::string("\x02\x80\x00", 3), "invalid unsigned integer length"},
        {definitions + std::string("\x03\xFF\x84\x00", 4), "is not a defined record"},  // a value of the row type
        {definitions + definitions + value, "defined twice"},
        // A type id of -2^63, whose negation has no 64-bit value.
        {std::string("\x09\xF8\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10), "type id out of range"},
        // A field number one past the 54 fields.
        {definitions + std::string("\x06\xFF\x82\x37\x01\x00\x00", 7), "field number out of range"},
        // A row count larger than the bytes that follow.
        {definitions + std::string("\x06\xFF\x82\x35\x7F\x00\x00", 7), "exceeds the bytes left"},
    };
    for (const auto& c : cases) {
        const auto decoded = DecodeAtmParam(c.stream, "atmParam.data");
        ASSERT_TRUE(decoded.error) << c.cause;
        SCOPED_TRACE(decoded.error->text);
        EXPECT_NE(decoded.error->text.find(c.cause), std::string::npos) << decoded.error->text;
        EXPECT_EQ(decoded.error->text.rfind("atmParam.data: ", 0), 0u) << decoded.error->text;
    }
}

TEST(AtmParamStream, WrittenRecordReadsBackBitForBit) {
    records::Data data;
    // -0.0 and the subnormal 1e-310 would be changed by a codec that treats values as numbers
    // rather than bits. As -0.0 == 0.0, the comparison of the tables cannot see a lost sign, so
    // signbit checks it separately.
    data.AM0_orvelle = {{280, 281}, {-0.0, 1e-310}};
    // Empty rows at both ends must keep their places, or the 7 would move to another row.
    data.WC = {{}, {7}, {}};
    const auto decoded = DecodeAtmParam(EncodeAtmParam(data), "atmParam.data");
    ASSERT_FALSE(decoded.error) << decoded.error->text;
    EXPECT_EQ(decoded.data.AM0_orvelle, data.AM0_orvelle);
    EXPECT_TRUE(std::signbit(decoded.data.AM0_orvelle[1][0]));
    EXPECT_EQ(decoded.data.WC, data.WC);
    EXPECT_TRUE(decoded.data.IC.empty());
}

}  // namespace
