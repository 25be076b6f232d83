// Encodes a Data record as atmParam.data, byte for byte as Go's encoding/gob
// encoder writes it for a fresh encoder: the record's definition (type 65),
// the table type (67), the row type (66), then the value.
#pragma once

#include <filesystem>
#include <string>

#include "records/atm_data.h"
#include "records/error.h"

namespace reference_data {

std::string EncodeAtmParam(const records::Data& data);

// Writes EncodeAtmParam(data) to path, replacing any file there.
records::MaybeError WriteAtmParam(const std::filesystem::path& path, const records::Data& data);

}  // namespace reference_data
