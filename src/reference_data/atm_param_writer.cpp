#include "reference_data/atm_param_writer.h"

#include "file_safety/replace_file.h"
#include "reference_data/data_fields.h"
#include "reference_data/gob_wire.h"

namespace reference_data {

namespace {

constexpr std::int64_t DataId = gob::FirstUserId;  // 65
constexpr std::int64_t RowId = DataId + 1;         // []float64, numbered before the table that holds it
constexpr std::int64_t TableId = DataId + 2;       // [][]float64

// A message: the byte count of the rest, the type number, the body.
void PutMessage(std::string& out, std::int64_t type, const std::string& body) {
    std::string rest;
    gob::PutInt(rest, type);
    rest += body;
    gob::PutUint(out, rest.size());
    out += rest;
}

// The common part of a description: name (left out when empty) and number.
void PutCommon(std::string& out, std::string_view name, std::int64_t id) {
    if (name.empty()) {
        gob::PutUint(out, 2);  // field 1 (number) directly
    } else {
        gob::PutUint(out, 1);
        gob::PutString(out, name);
        gob::PutUint(out, 1);
    }
    gob::PutInt(out, id);
    gob::PutUint(out, 0);
}

std::string SliceDefinition(std::string_view name, std::int64_t id, std::int64_t elem) {
    std::string body;
    gob::PutUint(body, 2);  // type-definition field 1: sequence description
    gob::PutUint(body, 1);  // its common part
    PutCommon(body, name, id);
    gob::PutUint(body, 1);  // element type
    gob::PutInt(body, elem);
    gob::PutUint(body, 0);
    gob::PutUint(body, 0);
    return body;
}

std::string RecordDefinition() {
    std::string body;
    gob::PutUint(body, 3);  // type-definition field 2: record description
    gob::PutUint(body, 1);
    PutCommon(body, "Data", DataId);
    gob::PutUint(body, 1);  // field list
    gob::PutUint(body, DataFields.size());
    for (const auto& field : DataFields) {
        gob::PutUint(body, 1);
        gob::PutString(body, field.name);
        gob::PutUint(body, 1);
        gob::PutInt(body, TableId);
        gob::PutUint(body, 0);
    }
    gob::PutUint(body, 0);
    gob::PutUint(body, 0);
    return body;
}

std::string RecordValue(const records::Data& data) {
    std::string body;
    std::int64_t previous = -1;
    for (std::size_t f = 0; f < DataFields.size(); ++f) {
        const numeric::Table& table = data.*(DataFields[f].table);
        if (table.empty()) continue;  // empty tables are not sent
        gob::PutUint(body, static_cast<std::uint64_t>(static_cast<std::int64_t>(f) - previous));
        previous = static_cast<std::int64_t>(f);
        gob::PutUint(body, table.size());
        for (const auto& row : table) {
            gob::PutUint(body, row.size());
            for (const double value : row) gob::PutFloat(body, value);
        }
    }
    gob::PutUint(body, 0);
    return body;
}

}  // namespace

std::string EncodeAtmParam(const records::Data& data) {
    std::string out;
    PutMessage(out, -DataId, RecordDefinition());
    PutMessage(out, -TableId, SliceDefinition("[][]float64", TableId, RowId));
    PutMessage(out, -RowId, SliceDefinition("", RowId, gob::FloatId));
    PutMessage(out, DataId, RecordValue(data));
    return out;
}

records::MaybeError WriteAtmParam(const std::filesystem::path& path, const records::Data& data) {
    // A temporary file renamed into place: a quillon starting meanwhile reads
    // the old tables or the new ones, never half of them, and a link planted
    // at the name is replaced, not written through.
    return file_safety::ReplaceFile(path, EncodeAtmParam(data));
}

}  // namespace reference_data
