// user_settings.ini: the file read from a path as start-up reads it, its
// four lines matched, and the same bytes as the answer to the confirmation
// dialogue.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <variant>

#include "memory_file.h"
#include "message_check.h"
#include "station/user_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::MemoryFile file(data, size);
    const auto read = station::ReadSettingsFile(file.path());
    if (const auto* error = std::get_if<records::Error>(&read)) fuzz::CheckMessage(error->text);
    if (const auto* settings = std::get_if<station::UserSettings>(&read)) {
        station::GeoLocationOf(*settings);
        std::istringstream answer(std::string(reinterpret_cast<const char*>(data), size));
        std::ostringstream console;
        station::ConfirmSettings(*settings, station::kBatchSettingsTexts.verifyLine, answer,
                                            console);
    }
    return 0;
}
