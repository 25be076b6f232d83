/*
 * Parses the text of one spectrum CSV into a row for the daily file, strictly enough that the text
 * can later be rebuilt from it. The header must match exactly, then a fixed grid of lines and
 * columns is walked with a single offset into the text. Any departure from that grid fails with
 * path and line.
 */
#include "spectrum_csv.h"

#include <algorithm>
#include <string>

#include "spectra_file/spectrum_float.h"

namespace varomet_spectra {

std::variant<spectra_file::SpectraRow, records::Error> ParseSpectrumCsv(std::string_view text,
                                                                          outputs::SpectrumColumns columns,
                                                                          const std::filesystem::path& path) {
    using spectra_file::kWavelengths;
    const std::size_t count = spectra_file::ColumnCount(columns);
    const auto failAt = [&](std::size_t line, const std::string& what) {
        return records::Error{path.string() + ":" + std::to_string(line) + ": " + what};
    };
    // The header quillon writes: that of an empty spectrum.
    const auto empty = outputs::SpectrumFileText(records::ProcessedData{}, columns);
    const std::string& header = std::get<std::string>(empty);
    if (!text.starts_with(header)) return failAt(1, "not the header of the instrument's spectrum file");
    spectra_file::SpectraRow row;
    // Sized up front, as values are stored by column while the text arrives by line: column 1,
    // wavelength index 2 lands at kWavelengths + 2.
    row.values.resize(count * kWavelengths);
    std::size_t at = header.size();
    for (std::size_t j = 0; j < kWavelengths; ++j) {
        const std::size_t line = j + 2;
        const std::size_t end = text.find('\n', at);
        // The last line needs its newline too; without it the file counts as cut short.
        if (end == std::string_view::npos) return failAt(line, "the file ends before wavelength " + std::to_string(j + 280) + " nm");
        std::string_view rest = text.substr(at, end - at);
        at = end + 1;
        for (std::size_t c = 0; c < count; ++c) {
            // The last column takes the whole rest of the line, so a surplus comma stays inside
            // that field.
            const std::size_t comma = c + 1 < count ? rest.find(',') : std::string_view::npos;
            if (c + 1 < count && comma == std::string_view::npos) return failAt(line, "fewer than " + std::to_string(count) + " fields");
            const std::string_view field = rest.substr(0, comma);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            spectra_file::SpectrumFloat f;
            double printed = 0;
            if (!spectra_file::SpectrumFloatOfText(field, f, printed))
                return failAt(line, "\"" + std::string(field) + "\" is no number");
            row.values[c * kWavelengths + j] = f.value;
            if (!f.exact)
                row.exceptions.push_back({static_cast<std::uint16_t>(j), static_cast<std::uint8_t>(c), printed});
        }
    }
    // Nothing may follow the last newline, not even a blank line.
    if (at != text.size()) return failAt(kWavelengths + 2, "more lines than wavelengths");
    // In the order quillon finds them: column by column.
    std::sort(row.exceptions.begin(), row.exceptions.end(), [](const auto& a, const auto& b) {
        // The loop above met them line by line, so index 0 of column 1 was added before index 5 of
        // column 0; sorting reverses those two.
        return a.variable != b.variable ? a.variable < b.variable : a.wavelength < b.wavelength;
    });
    return row;
}

}  // namespace varomet_spectra
