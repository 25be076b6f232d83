// varomet-products' daily summary reader: any bytes at a summary's name read
// without a crash, with a short message on failure; every accepted row's
// time (site clock minus its zone) turns into a UTC text without overflow.
#include <cstddef>
#include <cstdint>
#include <variant>

#include "memory_file.h"
#include "message_check.h"
#include "reading/daily_summary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::MemoryFile file(data, size);
    auto read = reading::ReadDailySummary(file.path());
    if (auto* e = std::get_if<records::Error>(&read)) {
        fuzz::CheckMessage(e->text);
        return 0;
    }
    const auto& summary = std::get<reading::DailySummary>(read);
    for (const auto& row : summary.rows) {
        if (row.values.size() != summary.header.size()) std::abort();
        (void)reading::IsoUtc(row.utcSeconds);
    }
    return 0;
}
