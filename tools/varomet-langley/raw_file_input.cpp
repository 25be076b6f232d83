/*
 * Reads a raw data file through one open descriptor, so that the checks on type and size and the
 * later parsing concern the same file. Failures of opening, checking or parsing come back in the
 * result's error.
 */
#include "raw_file_input.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <variant>

#include "file_safety/input_file.h"

namespace langley {

raw_input::RawRows ReadRawFile(const std::filesystem::path& path) {
    raw_input::RawRows result;
    auto opened = file_safety::OpenRegularFile(path);
    if (auto* e = std::get_if<records::Error>(&opened)) {
        result.error = *e;
        return result;
    }
    const auto& file = std::get<file_safety::FilePtr>(opened);
    const int fd = ::fileno(file.get());
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.error = records::OsError("read", path, errno);
        return result;
    }
    // The size is tested before parsing, so an oversized file is refused without its rows being
    // loaded.
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxRawFileBytes) {
        result.error = records::Error{"read " + path.string() + ": the file holds more than " +
                                      std::to_string(kMaxRawFileBytes) + " bytes, more than a raw data file can hold"};
        return result;
    }
    // Read through the descriptor just checked, never through the name again
    // (it may have changed hands); messages name the file, not the descriptor.
    const std::string byDescriptor = "/proc/self/fd/" + std::to_string(fd);
    result = raw_input::ReadCSVfile(byDescriptor);
    if (result.error) {
        auto& text = result.error->text;
        for (std::size_t at; (at = text.find(byDescriptor)) != std::string::npos;)
            text.replace(at, byDescriptor.size(), path.string());
    }
    return result;
}

}  // namespace langley
