/*
 * Loads a comma-separated spectrum whole, then walks it line by line into one float vector per
 * column. The first line fixes the column names and count; each later line must match that count
 * and adds one value to every column. The first fault ends the reading with an error, so no partly
 * filled result gets out.
 */
#include "spectrum_reader.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

namespace products {

namespace {

// Empty fields are kept: "a,,b" gives three and "a," two. The views point into the caller's text,
// which must outlive them.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t comma; (comma = line.find(',', start)) != std::string_view::npos; start = comma + 1)
        fields.push_back(line.substr(start, comma - start));
    fields.push_back(line.substr(start));
    return fields;
}

}  // namespace

std::variant<SpectrumColumnsRead, records::Error> ReadSpectrumFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return records::Error{"cannot open " + path.string()};
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    const std::string_view all(text);

    SpectrumColumnsRead spectrum;
    std::size_t lineNumber = 0, start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        // Without a final newline, start becomes size + 1 and the loop ends.
        if (end == std::string_view::npos) end = all.size();
        std::string_view line = all.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Binary mode keeps the CR of a CRLF ending, which would make the last field fail as a
        // number.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto fields = splitFields(line);
        if (lineNumber == 1) {
            for (auto f : fields) spectrum.header.emplace_back(f);
            spectrum.columns.assign(fields.size(), {});
            for (auto& c : spectrum.columns) c.reserve(kGridPoints);
            continue;
        }
        if (fields.size() != spectrum.header.size())
            return records::Error{fmt::format("{}: line {}: {} fields, the header has {}", path.string(), lineNumber,
                                                fields.size(), spectrum.header.size())};
        for (std::size_t c = 0; c < fields.size(); ++c) {
            // As a double first: values below float's range (1E-153 in the UV
            // at low sun) become 0 or a subnormal instead of failing.
            double value = 0;
            const auto [p, ec] = std::from_chars(fields[c].data(), fields[c].data() + fields[c].size(), value);
            // The whole field must be consumed: "1.5x" stops at the x, and a leading blank fails
            // because from_chars skips none.
            if (ec != std::errc() || p != fields[c].data() + fields[c].size() || fields[c].empty())
                return records::Error{
                    fmt::format("{}: line {}: \"{}\" is not a number", path.string(), lineNumber, fields[c])};
            spectrum.columns[c].push_back(static_cast<float>(value));
        }
    }
    // Column 0 stands for all, since each data line fills every column; an empty file has no
    // columns.
    if (spectrum.columns.empty() || spectrum.columns[0].size() != kGridPoints)
        return records::Error{fmt::format("{}: expected {} wavelength lines (280-4000 nm), found {}", path.string(),
                                            kGridPoints, spectrum.columns.empty() ? 0 : spectrum.columns[0].size())};
    return spectrum;
}

}  // namespace products
