/*
 * Turns comma-separated text into one float vector per column and refuses the whole file at the
 * first line that breaks the expected shape. InputLines hands over one line at a time under a
 * total and a per-line limit. The first line fixes the column count, and each later line appends
 * one value to every column. A value's index is therefore its offset on the wavelength grid, which
 * is why no line may be skipped.
 */
#include "reading/spectrum_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "reading/input_lines.h"

namespace reading {

namespace {
// Room for the grid is made ahead only for a header of quillon's width (one
// to five columns), not for whatever a wrong first line holds.
constexpr std::size_t kMaxReservedColumns = 8;
}  // namespace

std::variant<SpectrumColumnsRead, records::Error> ReadSpectrumFile(const std::filesystem::path& path) {
    auto opened = InputLines::Open(path, kMaxSpectrumBytes, kMaxSpectrumLine);
    if (auto* e = std::get_if<records::Error>(&opened)) return *e;
    auto& lines = std::get<InputLines>(opened);

    SpectrumColumnsRead spectrum;
    std::string line;
    while (lines.Next(line)) {
        const std::size_t lineNumber = lines.lineNumber();
        if (lineNumber == 1) {
            const auto fields = SplitFields(line);
            for (auto f : fields) spectrum.header.emplace_back(f);
            spectrum.columns.assign(fields.size(), {});
            if (fields.size() <= kMaxReservedColumns)
                for (auto& c : spectrum.columns) c.reserve(kGridPoints);
            continue;
        }
        if (lineNumber > kGridPoints + 1)
            return records::Error{fmt::format("{}: line {}: more than {} wavelength lines (280-4000 nm)",
                                              path.string(), lineNumber, kGridPoints)};
        // Counting commas keeps empty fields: "1,,2" has three, and the empty one is refused in
        // the parse below.
        const std::size_t fields = static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) + 1;
        if (fields != spectrum.header.size())
            return records::Error{fmt::format("{}: line {}: {} fields, the header has {}", path.string(), lineNumber,
                                                fields, spectrum.header.size())};
        const char* field = line.data();
        const char* const end = line.data() + line.size();
        for (std::size_t c = 0; c < fields; ++c) {
            const char* comma = std::find(field, end, ',');
            // As a double first: values below float's range (1E-153 in the UV
            // at low sun) become 0 or a subnormal instead of failing.
            double value = 0;
            const auto [p, ec] = std::from_chars(field, comma, value);
            // p != comma refuses a number followed by other text, such as "1.5x". The range test
            // refuses infinity and keeps the cast to float defined.
            if (ec != std::errc() || p != comma || field == comma ||
                std::fabs(value) > std::numeric_limits<float>::max())
                return records::Error{fmt::format("{}: line {}: \"{}\" is not a number", path.string(), lineNumber,
                                                    Quote(std::string_view(field, static_cast<std::size_t>(comma - field))))};
            spectrum.columns[c].push_back(static_cast<float>(value));
            field = comma + 1;
        }
    }
    // A failed read also ends the loop, so it is reported first; otherwise it would look like a
    // short file.
    if (lines.error()) return *lines.error();
    // Checking the first column is enough, as all columns grow together.
    if (spectrum.columns.empty() || spectrum.columns[0].size() != kGridPoints)
        return records::Error{fmt::format("{}: expected {} wavelength lines (280-4000 nm), found {}", path.string(),
                                            kGridPoints, spectrum.columns.empty() ? 0 : spectrum.columns[0].size())};
    return spectrum;
}

}  // namespace reading
