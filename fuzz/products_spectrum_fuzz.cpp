// varomet-products' spectrum file reader: any bytes at a spectrum file's
// name read without a crash, with a short message on failure; an accepted
// file holds exactly the grid in every column.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <variant>

#include "memory_file.h"
#include "message_check.h"
#include "reading/spectrum_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::MemoryFile file(data, size);
    auto read = reading::ReadSpectrumFile(file.path());
    if (auto* e = std::get_if<records::Error>(&read)) {
        fuzz::CheckMessage(e->text);
        return 0;
    }
    for (const auto& column : std::get<reading::SpectrumColumnsRead>(read).columns)
        if (column.size() != reading::kGridPoints) std::abort();
    return 0;
}
