// Decodes the Data record of atmParam.data from its self-describing binary
// stream (Go's encoding/gob format): type definitions in any order, then one
// value whose fields are matched to the Data tables by name.
#pragma once

#include <string_view>

#include "records/atm_data.h"
#include "records/error.h"

namespace reference_data {

struct DecodedData {
    records::Data data;
    records::MaybeError error;
};

// Decodes the first value of the stream. Fields the record does not know are
// skipped, absent fields stay empty. An error names the byte offset of the
// fault, prefixed by `source` (the file's name).
DecodedData DecodeAtmParam(std::string_view stream, std::string_view source);

}  // namespace reference_data
