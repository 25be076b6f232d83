/*
 * Decodes a gob stream into the tables of a Data record. DecodeAtmParam cuts the stream into
 * length-prefixed messages: a negative type id brings a type definition, which ReadWireType parses
 * for the TypeMap, and any other id brings the value, which ReadData stores by field name. Lookups
 * see just the types read so far, so definitions must come before the value that needs them.
 * Decoding ends at the first value. Helpers return false on a fault, and the text is then taken
 * from the reader.
 */
#include "reference_data/atm_param_reader.h"

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "reference_data/data_fields.h"
#include "reference_data/gob_wire.h"

namespace reference_data {

namespace {

using gob::WireReader;

// One type definition of the stream, reduced to what decoding and skipping need.
struct WireType {
    // Opaque values are a byte count and that many bytes, so they can be skipped without knowing
    // their content.
    enum class Kind { Slice, Array, Struct, Map, Opaque } kind = Kind::Opaque;
    std::string name;
    // Type ids are either built-in gob ids or keys of the TypeMap.
    std::int64_t elem = 0;  // slice, array, map element
    std::int64_t key = 0;   // map key
    // Name and type id in the order sent. A value's field number is an index into this list, so
    // the order must be kept.
    std::vector<std::pair<std::string, std::int64_t>> fields;  // struct
};

using TypeMap = std::map<std::int64_t, WireType>;

// Nested skipping stops here; real streams nest a few levels at most.
constexpr int MaxDepth = 64;

// Walks the fields of a record value: calls on_field(number) for every sent
// field until the terminating 0; on_field returns false to stop on a fault.
template <typename OnField>
bool ForFields(WireReader& in, OnField on_field) {
    // Field numbers travel as differences from the previous one, starting at -1: deltas 1, 2, 0
    // mean field 0, field 2, end.
    std::int64_t field = -1;
    while (true) {
        std::uint64_t delta = 0;
        if (!in.Uint(delta)) return false;
        if (delta == 0) return true;
        // Tested while still unsigned, so that a huge delta cannot turn negative in the cast
        // below.
        if (delta > 1u << 20) {
            in.Fail("field number out of range");
            return false;
        }
        field += static_cast<std::int64_t>(delta);
        if (!on_field(field)) return false;
    }
}

// The id is read only to get past it; a type is filed under the id of its message.
bool ReadCommon(WireReader& in, WireType& type) {
    return ForFields(in, [&](std::int64_t f) {
        std::int64_t id = 0;
        if (f == 0) return in.String(type.name);
        if (f == 1) return in.Int(id);
        in.Fail("unknown field in a type name record");
        return false;
    });
}

// The body of a definition message: a record with exactly one description.
bool ReadWireType(WireReader& in, WireType& type) {
    // Each description is a nested record with its own terminating 0, which the inner ForFields
    // consumes before the outer one reads on.
    return ForFields(in, [&](std::int64_t description) {
        switch (description) {
            case 0:  // array: common, element, length
            case 1:  // sequence: common, element
                type.kind = description == 0 ? WireType::Kind::Array : WireType::Kind::Slice;
                return ForFields(in, [&](std::int64_t f) {
                    std::int64_t length = 0;
                    if (f == 0) return ReadCommon(in, type);
                    if (f == 1) return in.Int(type.elem);
                    // The length is dropped because an array value carries its own element count,
                    // which SkipValue uses. In a slice description field 2 is a fault.
                    if (f == 2 && description == 0) return in.Int(length);
                    in.Fail("unknown field in a sequence description");
                    return false;
                });
            case 2:  // record: common, field list
                type.kind = WireType::Kind::Struct;
                return ForFields(in, [&](std::int64_t f) {
                    if (f == 0) return ReadCommon(in, type);
                    if (f != 1) {
                        in.Fail("unknown field in a record description");
                        return false;
                    }
                    std::uint64_t n = 0;
                    if (!in.Count(n)) return false;
                    for (std::uint64_t k = 0; k < n; ++k) {
                        // Fresh for every entry: gob omits zero values, so an unsent name or id
                        // must stay empty or 0 rather than keep the previous entry's.
                        std::pair<std::string, std::int64_t> field;
                        const bool read = ForFields(in, [&](std::int64_t g) {
                            if (g == 0) return in.String(field.first);
                            if (g == 1) return in.Int(field.second);
                            in.Fail("unknown field in a field description");
                            return false;
                        });
                        if (!read) return false;
                        type.fields.push_back(std::move(field));
                    }
                    return true;
                });
            case 3:  // map: common, key, element
                type.kind = WireType::Kind::Map;
                return ForFields(in, [&](std::int64_t f) {
                    if (f == 0) return ReadCommon(in, type);
                    if (f == 1) return in.Int(type.key);
                    if (f == 2) return in.Int(type.elem);
                    in.Fail("unknown field in a map description");
                    return false;
                });
            case 4:
            case 5:
            case 6:  // marshalled types travel as byte sequences
                type.kind = WireType::Kind::Opaque;
                return ReadCommon(in, type);
            default:
                in.Fail("unknown type description");
                return false;
        }
    });
}

// Skips one value of type id (a field the record does not know).
bool SkipValue(WireReader& in, const TypeMap& types, std::int64_t id, int depth) {
    // Type definitions may refer to themselves, so the data decide how deep this recursion goes.
    // Depth starts at 0; a value at depth 64 is still read, one at 65 fails.
    if (depth > MaxDepth) {
        in.Fail("values nested too deeply");
        return false;
    }
    std::uint64_t u = 0;
    switch (id) {
        case gob::BoolId:
        case gob::IntId:
        case gob::UintId:
        case gob::FloatId:
            // All four travel as one unsigned integer, so none has to be interpreted to be
            // skipped.
            return in.Uint(u);
        case gob::ComplexId:
            return in.Uint(u) && in.Uint(u);
        case gob::BytesId:
        case gob::StringId:
            return in.Count(u) && in.Skip(u);
        default:
            break;
    }
    const auto found = types.find(id);
    if (found == types.end()) {
        in.Fail("value of unsupported or undefined type " + std::to_string(id));
        return false;
    }
    const WireType& type = found->second;
    switch (type.kind) {
        case WireType::Kind::Opaque:
            return in.Count(u) && in.Skip(u);
        case WireType::Kind::Slice:
        case WireType::Kind::Array:
        case WireType::Kind::Map: {
            if (!in.Count(u)) return false;
            for (std::uint64_t k = 0; k < u; ++k) {
                // A map's count is in pairs, key first: a count of 2 skips key, element, key,
                // element.
                if (type.kind == WireType::Kind::Map && !SkipValue(in, types, type.key, depth + 1)) return false;
                if (!SkipValue(in, types, type.elem, depth + 1)) return false;
            }
            return true;
        }
        case WireType::Kind::Struct:
            return ForFields(in, [&](std::int64_t f) {
                // ForFields never passes a negative number, so the upper bound is the only one to
                // test.
                if (f >= static_cast<std::int64_t>(type.fields.size())) {
                    in.Fail("field number out of range");
                    return false;
                }
                return SkipValue(in, types, type.fields[static_cast<std::size_t>(f)].second, depth + 1);
            });
    }
    return false;
}

// True when id describes a sequence of sequences of reals.
bool IsTable(const TypeMap& types, std::int64_t id) {
    // Both levels must be slices defined in the stream; fixed-size arrays and slices of integers
    // are refused.
    const auto outer = types.find(id);
    if (outer == types.end() || outer->second.kind != WireType::Kind::Slice) return false;
    const auto inner = types.find(outer->second.elem);
    return inner != types.end() && inner->second.kind == WireType::Kind::Slice && inner->second.elem == gob::FloatId;
}

// Rows may differ in length, as each brings its own count. A fault leaves the table partly filled,
// and DecodeAtmParam then clears the data.
bool ReadTable(WireReader& in, numeric::Table& table) {
    std::uint64_t rows = 0;
    if (!in.Count(rows)) return false;
    table.assign(static_cast<std::size_t>(rows), {});
    for (auto& row : table) {
        std::uint64_t n = 0;
        if (!in.Count(n)) return false;
        row.resize(static_cast<std::size_t>(n));
        for (double& value : row) {
            if (!in.Float(value)) return false;
        }
    }
    return true;
}

const DataField* FindField(std::string_view name) {
    for (const auto& field : DataFields) {
        if (field.name == name) return &field;
    }
    return nullptr;
}

bool ReadData(WireReader& in, const TypeMap& types, const WireType& record, records::Data& data) {
    return ForFields(in, [&](std::int64_t f) {
        if (f >= static_cast<std::int64_t>(record.fields.size())) {
            in.Fail("field number out of range");
            return false;
        }
        const auto& [name, type] = record.fields[static_cast<std::size_t>(f)];
        const DataField* target = FindField(name);
        // Unknown names are skipped before the type test, so a stream may carry extra fields of
        // other types.
        if (target == nullptr) return SkipValue(in, types, type, 0);
        if (!IsTable(types, type)) {
            in.Fail("field " + name + " is not a table of reals");
            return false;
        }
        // The entry holds a pointer to member, which selects the table of this record to fill.
        return ReadTable(in, data.*(target->table));
    });
}

}  // namespace

DecodedData DecodeAtmParam(std::string_view stream, std::string_view source) {
    DecodedData result;
    const auto* bytes = reinterpret_cast<const unsigned char*>(stream.data());
    WireReader file(bytes, bytes + stream.size());
    TypeMap types;
    // Clears the data as well, so a caller never gets half-read tables along with an error.
    auto fail = [&](const std::string& why) {
        result.data = {};
        result.error = records::Error{std::string(source) + ": " + why};
        return result;
    };

    while (true) {
        // Reached for an empty stream and for one that holds nothing but type definitions.
        if (file.Left() == 0) return fail("the stream holds no Data record");
        std::uint64_t length = 0;
        if (!file.Uint(length)) return fail(file.error());
        // Must precede the pointer arithmetic below: with 10 bytes left, a length of 11 would put
        // the message's end past the buffer.
        if (length > file.Left()) {
            file.Fail("stream ends inside a message of " + std::to_string(length) + " bytes");
            return fail(file.error());
        }
        // A reader of its own confines decoding to this message. It is built before Skip moves the
        // file reader past these bytes.
        WireReader message(file.At(), file.At() + length, file.Offset());
        file.Skip(length);

        std::int64_t id = 0;
        if (!message.Int(id)) return fail(message.error());
        if (id < 0) {
            // -id must be representable: a type id of -2^63 is no gob type.
            if (id == std::numeric_limits<std::int64_t>::min()) {
                message.Fail("type id out of range");
                return fail(message.error());
            }
            WireType type;
            if (!ReadWireType(message, type)) return fail(message.error());
            // The definition must fill its message exactly; leftover bytes mean that length and
            // content disagree.
            if (message.Left() != 0) {
                message.Fail("extra bytes after a type definition");
                return fail(message.error());
            }
            // An id of -65 defines type 65. emplace keeps an existing entry and reports false,
            // which makes a second definition an error instead of a silent replacement.
            if (!types.emplace(-id, std::move(type)).second) {
                return fail("type " + std::to_string(-id) + " is defined twice");
            }
            continue;
        }
        // The value itself must be a struct, since ReadData finds its tables through field names.
        const auto record = types.find(id);
        if (record == types.end() || record->second.kind != WireType::Kind::Struct) {
            message.Fail("the value's type " + std::to_string(id) + " is not a defined record");
            return fail(message.error());
        }
        if (!ReadData(message, types, record->second, result.data)) return fail(message.error());
        if (message.Left() != 0) {
            message.Fail("extra bytes after the Data record");
            return fail(message.error());
        }
        return result;
    }
}

}  // namespace reference_data
