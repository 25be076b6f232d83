#include "truth_file.h"

#include <charconv>
#include <sstream>
#include <string>
#include <string_view>

#include "file_safety/input_file.h"

namespace varometsim {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> split(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const auto comma = line.find(',');
        fields.push_back(trim(line.substr(0, comma)));
        if (comma == std::string_view::npos) return fields;
        line.remove_prefix(comma + 1);
    }
}

bool number(std::string_view text, double& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

std::variant<std::vector<Truth>, records::Error> ReadTruthFile(const std::filesystem::path& path) {
    auto text = file_safety::ReadRegularFile(path, kMaxTruthBytes, "a truth file");
    if (auto* e = std::get_if<records::Error>(&text)) return *e;
    std::istringstream in(std::get<std::string>(text));
    std::vector<Truth> rows;
    std::string line;
    std::getline(in, line);
    // The header is otherwise free text, but the water column may say its
    // unit: "(mm)" as in quillon's outputs, else cm (the simulator's own).
    const auto header = split(line);
    const double waterPerCm = header.size() >= 8 && header[7].find("(mm)") != std::string_view::npos ? 10 : 1;
    for (std::size_t lineNumber = 2; std::getline(in, line); ++lineNumber) {
        if (trim(line).empty()) continue;
        const auto fields = split(line);
        const auto fail = [&](const std::string& what) {
            return records::Error{path.string() + " line " + std::to_string(lineNumber) + ": " + what};
        };
        if (fields.size() < 8 || fields.size() > 10) return fail("expected 8 to 10 fields");
        auto time = records::DateTime::Parse(fields[0]);
        if (auto* error = std::get_if<records::Error>(&time)) return fail(error->text);
        Truth t;
        t.timestamp = std::get<records::DateTime>(time);
        double* targets[] = {&t.timezone, &t.pressure, &t.temperature, &t.aod500,
                             &t.angstrom, &t.ozone,    &t.water,       &t.cloud, &t.cloudExponent};
        for (std::size_t k = 1; k < fields.size(); ++k) {
            if (!number(fields[k], *targets[k - 1])) return fail("field " + std::to_string(k + 1) + " is not a number");
        }
        // The zones of the world's civil clocks; beyond them the time
        // arithmetic of the simulation has no meaning (and NaN none at all).
        if (!(t.timezone >= kMinTimeZoneHours && t.timezone <= kMaxTimeZoneHours))
            return fail("time zone " + std::string(fields[1].substr(0, 40)) + " is outside -12..+14 h");
        t.water /= waterPerCm;
        rows.push_back(t);
    }
    return rows;
}

}  // namespace varometsim
