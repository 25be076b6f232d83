/*
 * Turns a CSV time series into Truth rows for the simulator, stopping at the first bad line. The
 * header line is read first because it settles the water unit for the rows below it. Each later
 * line is checked for field count, time stamp, numbers and ranges before it is stored. An empty
 * file yields an empty vector, not an error.
 */
#include "truth_file.h"

#include <cmath>
#include <sstream>
#include <string>
#include <string_view>

#include "csv_fields.h"
#include "file_safety/input_file.h"

namespace varometsim {

std::variant<std::vector<Truth>, records::Error> ReadTruthFile(const std::filesystem::path& path) {
    auto text = file_safety::ReadRegularFile(path, kMaxTruthBytes, "a truth file");
    if (auto* e = std::get_if<records::Error>(&text)) return *e;
    std::istringstream in(std::get<std::string>(text));
    std::vector<Truth> rows;
    std::string line;
    std::getline(in, line);
    // The header is otherwise free text, but the water column may say its
    // unit: "(mm)" as in quillon's outputs, else cm (the simulator's own).
    const auto header = SplitFields(line);
    // A divisor that brings water to cm: under an "(mm)" header, 15 becomes 15 / 10 = 1.5. A
    // header of fewer than eight fields leaves the values as cm.
    const double waterPerCm = header.size() >= 8 && header[7].find("(mm)") != std::string_view::npos ? 10 : 1;
    // The count starts at 2 for the line after the header and also advances over blank lines, so
    // messages match the line an editor shows.
    for (std::size_t lineNumber = 2; std::getline(in, line); ++lineNumber) {
        if (TrimField(line).empty()) continue;
        const auto fields = SplitFields(line);
        const auto fail = [&](const std::string& what) {
            return records::Error{path.string() + " line " + std::to_string(lineNumber) + ": " + what};
        };
        const std::size_t count = fields.size();
        // The upper limit of 16 also keeps targets[k - 1] below within its 15 entries.
        if (count < 8 || count == 11 || count == 13 || count == 15 || count > 16)
            return fail("expected 8, 9, 10, 12, 14 or 16 fields, found " + std::to_string(count));
        auto time = records::DateTime::Parse(fields[0]);
        if (auto* error = std::get_if<records::Error>(&time)) return fail(error->text);
        Truth t;
        t.timestamp = std::get<records::DateTime>(time);
        double* targets[] = {&t.timezone,    &t.pressure,     &t.temperature,     &t.aod500,
                             &t.angstrom,    &t.ozone,        &t.water,           &t.cloud,
                             &t.cloudExponent, &t.fine.aod500, &t.fine.alpha,     &t.coarse.aod500,
                             &t.coarse.alpha, &t.fine.curvature, &t.coarse.curvature};
        // The order of targets is the column order; fields left out keep the defaults of Truth.
        for (std::size_t k = 1; k < fields.size(); ++k) {
            if (!ParseNumber(fields[k], *targets[k - 1])) return fail("field " + std::to_string(k + 1) + " is not a number");
        }
        // The zones of the world's civil clocks; beyond them the time
        // arithmetic of the simulation has no meaning (and NaN none at all).
        if (!(t.timezone >= kMinTimeZoneHours && t.timezone <= kMaxTimeZoneHours))
            return fail("time zone " + std::string(fields[1].substr(0, 40)) + " is outside -12..+14 h");
        for (const double mode : {t.fine.aod500, t.coarse.aod500}) {
            if (!(mode >= 0 && std::isfinite(mode))) return fail("a mode's AOD at 500 nm is not a finite number of 0 or more");
        }
        t.water /= waterPerCm;
        rows.push_back(t);
    }
    return rows;
}

}  // namespace varometsim
