// stationconv: a station export converted into daily raw files, in a private
// working folder that is emptied after every input so the files never grow.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "memory_file.h"
#include "stationconv/station_day_file.h"

namespace {

std::FILE* messages = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/stationconv-fuzz-XXXXXX";
    if (::mkdtemp(folder) == nullptr || ::chdir(folder) != 0) std::abort();
    messages = std::fopen("/dev/null", "w");
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::current_path(ec), ec);
    });
    return messages == nullptr ? 1 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        const fuzz::MemoryFile file(data, size);
        stationconv::convert(file.path().c_str(), messages);
    }
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(".", ec)) std::filesystem::remove(entry.path(), ec);
    return 0;
}
