// Command mode's record: the input's first line is the run-mode argument
// ("d", "g" or anything), the rest the record text matched against its layout.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "command_mode/record_input.h"
#include "message_check.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The matcher prints a timestamp it cannot form; keep libFuzzer's output readable.
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, STDOUT_FILENO);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string args[2] = {std::string(input.substr(0, newline)),
                                 newline == std::string_view::npos ? std::string() : std::string(input.substr(newline + 1))};
    records::RawData rawdata;
    fuzz::CheckMessage(command_mode::GetRawData(args, rawdata).error);
    return 0;
}
