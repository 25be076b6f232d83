// Encodes a Data record as atmParam.data, byte for byte as Go's encoding/gob
// encoder writes it for a fresh encoder: the record's definition (type 65),
// the table type (67), the row type (66), then the value.
#pragma once

#include <filesystem>
#include <string>

#include "variables/atm_data.h"
#include "variables/error.h"

namespace spectrumGenerator {

std::string EncodeAtmParam(const variables::Data& data);

// Writes EncodeAtmParam(data) to path, replacing any file there.
variables::MaybeError WriteAtmParam(const std::filesystem::path& path, const variables::Data& data);

}  // namespace spectrumGenerator
