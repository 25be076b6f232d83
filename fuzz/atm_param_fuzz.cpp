// atmParam.data: the gob stream decoder, then the table checks and the site
// check on whatever it decoded, as start-up runs them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "message_check.h"
#include "reference_data/atm_param_reader.h"
#include "reference_data/data_faults.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view stream(reinterpret_cast<const char*>(data), size);
    const auto decoded = reference_data::DecodeAtmParam(stream, "atmParam.data");
    fuzz::CheckMessage(decoded.error);
    if (decoded.error) return 0;
    const auto fault = reference_data::CheckTables(decoded.data, "atmParam.data");
    fuzz::CheckMessage(fault);
    if (fault) return 0;
    if (!reference_data::CheckSite(39.74, -105.18, "atmParam.data")) {
        reference_data::OzoneMapCell(39.74, -105.18);
    }
    return 0;
}
