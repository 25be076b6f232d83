// A spectrum file of quillon read back: its header and, per column, the
// values on the 1 nm grid from 280 nm (line j + 2 holds 280 + j nm).
#pragma once

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "records/constants.h"
#include "records/error.h"

namespace reading {

inline constexpr double kFirstWavelengthNm = records::kGridFirstWavelength;
inline constexpr auto kGridPoints = static_cast<std::size_t>(records::kGridLength);  // 280-4000 nm

struct SpectrumColumnsRead {
    std::vector<std::string> header;
    std::vector<std::vector<float>> columns;  // columns[c][j]: header[c] at 280 + j nm
};

// A spectrum file of quillon holds about 170 kB (3721 lines of a few
// numbers); the reader stops well beyond that.
inline constexpr std::size_t kMaxSpectrumBytes = 2u << 20;
inline constexpr std::size_t kMaxSpectrumLine = 4096;

// Reads the file streamed (input_lines.h); it must hold kGridPoints value
// lines of the header's width. Failures name the file and line.
std::variant<SpectrumColumnsRead, records::Error> ReadSpectrumFile(const std::filesystem::path& path);

}  // namespace reading
