// The raw data file readers: the same bytes read as a direct (6-channel) and
// as a global (9-channel) file, through the path the batch run takes.
#include <cstddef>
#include <cstdint>

#include "memory_file.h"
#include "message_check.h"
#include "raw_input/raw_data_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::MemoryFile file(data, size);
    fuzz::CheckMessage(raw_input::ReadCSVfile(file.path()).error);
    fuzz::CheckMessage(raw_input::ReadCSVGfile(file.path()).error);
    return 0;
}
