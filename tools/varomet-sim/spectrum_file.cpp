/*
 * Reads two columns of a CSV spectrum and resamples them onto the model's wavelength grid.
 * ReadSpectrumFile finds the columns by header name, checks each row while collecting the pairs,
 * and only then hands them to ResampleToGrid, which relies on those checks for its indexing and
 * division. The wavelength limits are kept beside the grid, since a 0 in it can mean either no
 * light or no data.
 */
#include "spectrum_file.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <sstream>
#include <string_view>
#include <vector>

#include "csv_fields.h"
#include "file_safety/input_file.h"
#include "records/constants.h"

namespace varometsim {

namespace {

// The position of the header field named exactly name, or -1.
std::ptrdiff_t columnOf(const std::vector<std::string_view>& header, std::string_view name) {
    for (std::size_t k = 0; k < header.size(); ++k) {
        if (header[k] == name) return static_cast<std::ptrdiff_t>(k);
    }
    return -1;
}

}  // namespace

// Grid and samples both rise, so one forward pass is enough and j never goes back. Stopping j at
// the second-last sample keeps nm[j + 1] valid.
numeric::Vector ResampleToGrid(const std::vector<double>& nm, const std::vector<double>& value) {
    const auto n = static_cast<std::size_t>(records::kGridLength);
    numeric::Vector grid(n, 0.0);
    std::size_t j = 0;  // nm[j] <= x < nm[j + 1] once x is inside
    for (std::size_t i = 0; i < n; ++i) {
        const double x = records::kGridFirstWavelength + static_cast<double>(i);
        if (x < nm.front() || x > nm.back()) continue;
        while (j + 2 < nm.size() && nm[j + 1] <= x) ++j;
        // True only at the last sample, because the loop above steps past any earlier match; its
        // value is taken unchanged.
        if (x == nm[j + 1]) {
            grid[i] = value[j + 1];
            continue;
        }
        // Samples of 1.0 at 500 nm and 1.4 at 502 nm give fraction 0.5 at 501 nm, hence 1.2.
        const double fraction = (x - nm[j]) / (nm[j + 1] - nm[j]);
        grid[i] = value[j] + (value[j + 1] - value[j]) * fraction;
    }
    return grid;
}

std::variant<GivenSpectrum, records::Error> ReadSpectrumFile(const std::filesystem::path& path,
                                                            records::InstrumentKind kind) {
    auto text = file_safety::ReadRegularFile(path, kMaxSpectrumBytes, "a spectrum file");
    if (auto* e = std::get_if<records::Error>(&text)) return *e;
    std::istringstream in(std::get<std::string>(text));
    std::string line;
    std::getline(in, line);
    const auto header = SplitFields(line);
    const char* wanted = kind == records::InstrumentKind::Global ? kGlobalHorizontalColumn : kDirectNormalColumn;
    const std::ptrdiff_t wavelengthAt = columnOf(header, kWavelengthColumn);
    const std::ptrdiff_t irradianceAt = columnOf(header, wanted);
    if (wavelengthAt < 0 || irradianceAt < 0) {
        return records::Error{path.string() + " line 1: the header has no column \"" +
                              (wavelengthAt < 0 ? kWavelengthColumn : wanted) + "\""};
    }
    // Rows need to reach only the further column: positions 0 and 2 require 3 fields, and later
    // ones may be absent.
    const auto needed = static_cast<std::size_t>(std::max(wavelengthAt, irradianceAt)) + 1;

    std::vector<double> nm, value;
    for (std::size_t lineNumber = 2; std::getline(in, line); ++lineNumber) {
        // Blank lines are skipped but still counted, so messages name the file's own line.
        if (TrimField(line).empty()) continue;
        const auto fields = SplitFields(line);
        const auto fail = [&](const std::string& what) {
            return records::Error{path.string() + " line " + std::to_string(lineNumber) + ": " + what};
        };
        if (fields.size() < needed) return fail("expected at least " + std::to_string(needed) + " fields");
        double x = 0, y = 0;
        if (!ParseNumber(fields[static_cast<std::size_t>(wavelengthAt)], x) || !std::isfinite(x))
            return fail("the wavelength is not a finite number");
        if (!ParseNumber(fields[static_cast<std::size_t>(irradianceAt)], y) || !std::isfinite(y) || y < 0)
            return fail("the irradiance is not a finite number of 0 or more");
        // Equal neighbours would make ResampleToGrid divide by zero, and falling ones would break
        // its forward search.
        if (!nm.empty() && !(x > nm.back())) return fail("the wavelength does not rise");
        nm.push_back(x);
        value.push_back(y);
    }
    if (nm.size() < 2) return records::Error{path.string() + ": fewer than two spectrum rows"};
    return GivenSpectrum{path.string(), nm.front(), nm.back(), ResampleToGrid(nm, value)};
}

}  // namespace varometsim
