// user_settings.ini: the file read from a path as start-up reads it, its
// four lines matched, and the same bytes as the answer to the confirmation
// dialogue.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <variant>

#include "generalQLNfunction/user_settings.h"
#include "memory_file.h"
#include "message_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::MemoryFile file(data, size);
    const auto read = generalQLNfunction::ReadSettingsFile(file.path());
    if (const auto* error = std::get_if<variables::Error>(&read)) fuzz::CheckMessage(error->text);
    if (const auto* settings = std::get_if<generalQLNfunction::UserSettings>(&read)) {
        generalQLNfunction::GeoLocationOf(*settings);
        std::istringstream answer(std::string(reinterpret_cast<const char*>(data), size));
        std::ostringstream console;
        generalQLNfunction::ConfirmSettings(*settings, generalQLNfunction::kBatchSettingsTexts.verifyLine, answer,
                                            console);
    }
    return 0;
}
