#include "station/calibration_file.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

#include "console/logger.h"
#include "console/process_exit.h"
#include "file_safety/executable_folder.h"
#include "file_safety/folder_search.h"
#include "file_safety/input_file.h"
#include "instrument/instrument.h"
#include "station/format_v.h"

namespace station {

namespace {

using Json = nlohmann::ordered_json;  // keeps the file's key order: a later duplicate wins

enum class Field { SerialNumber, Date, AdcSlope, AdcIntercept, It1CalibrationFactor, ReferenceTemperature,
                   TempCoefficients, CalibrationFactors };

struct FieldName {
    std::string_view name;
    Field field;
};

constexpr FieldName kFields[] = {
    {"SerialNumber", Field::SerialNumber},
    {"Date", Field::Date},
    {"AdcSlope", Field::AdcSlope},
    {"AdcIntercept", Field::AdcIntercept},
    {"It1CalibrationFactor", Field::It1CalibrationFactor},
    {"ReferenceTemperature", Field::ReferenceTemperature},
    {"TempCoefficients", Field::TempCoefficients},
    {"CalibrationFactors", Field::CalibrationFactors},
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalFold(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::optional<FieldName> fieldOf(std::string_view key) {
    for (const auto& f : kFields) {
        if (f.name == key) return f;
    }
    for (const auto& f : kFields) {
        if (equalFold(f.name, key)) return f;
    }
    return std::nullopt;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads exactly n digits at pos.
std::optional<std::int64_t> fixedDigits(std::string_view s, std::size_t& pos, std::size_t n) {
    if (pos + n > s.size()) return std::nullopt;
    std::int64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!isDigit(s[pos + i])) return std::nullopt;
        v = v * 10 + (s[pos + i] - '0');
    }
    pos += n;
    return v;
}

bool literal(std::string_view s, std::size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

// "2006-01-02T15:04:05[.fraction](Z|+hh:mm|-hh:mm)", held as the UTC instant.
std::optional<records::DateTime> parseRfc3339(std::string_view s) {
    std::size_t pos = 0;
    const auto y = fixedDigits(s, pos, 4);
    if (!y || !literal(s, pos, '-')) return std::nullopt;
    const auto mo = fixedDigits(s, pos, 2);
    if (!mo || !literal(s, pos, '-')) return std::nullopt;
    const auto d = fixedDigits(s, pos, 2);
    if (!d || !literal(s, pos, 'T')) return std::nullopt;
    const auto h = fixedDigits(s, pos, 2);
    if (!h || !literal(s, pos, ':')) return std::nullopt;
    const auto mi = fixedDigits(s, pos, 2);
    if (!mi || !literal(s, pos, ':')) return std::nullopt;
    const auto sec = fixedDigits(s, pos, 2);
    if (!sec) return std::nullopt;
    std::int64_t nanos = 0;
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        std::int64_t scale = 1'000'000'000;
        const std::size_t first = pos;
        while (pos < s.size() && isDigit(s[pos])) {
            scale /= 10;
            nanos += (s[pos] - '0') * scale;
            ++pos;
        }
        if (pos == first) return std::nullopt;
    }
    std::int64_t offsetMinutes = 0;
    if (literal(s, pos, 'Z')) {
    } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        const std::int64_t sign = s[pos] == '-' ? -1 : 1;
        ++pos;
        const auto oh = fixedDigits(s, pos, 2);
        if (!oh || !literal(s, pos, ':')) return std::nullopt;
        const auto om = fixedDigits(s, pos, 2);
        if (!om || *oh > 23 || *om > 59) return std::nullopt;
        offsetMinutes = sign * (*oh * 60 + *om);
    } else {
        return std::nullopt;
    }
    if (pos != s.size()) return std::nullopt;
    // The calendar and clock ranges are those of the local time written.
    char local[20];
    std::snprintf(local, sizeof local, "%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(*y), static_cast<int>(*mo),
                  static_cast<int>(*d), static_cast<int>(*h), static_cast<int>(*mi), static_cast<int>(*sec));
    if (std::holds_alternative<records::Error>(records::DateTime::Parse(local))) return std::nullopt;
    return records::DateTime::FromFields(*y, *mo, *d, *h, *mi - offsetMinutes, *sec, nanos);
}

std::string typeError(std::string_view name, std::string_view key, const Json& value, std::string_view expected) {
    return std::string(name) + ": \"" + std::string(key) + "\" holds " + std::string(value.type_name()) +
           " " + value.dump().substr(0, 64) + ", expected " + std::string(expected);
}

// The JSON library's message without its "[json.exception...] " tag. The
// library quotes the offending token whole, and a token may hold any
// character, quotes included: a long message keeps its beginning (what went
// wrong, where) and its end (what was expected) around "...", so a megabyte
// of digits does not become a megabyte logger line.
std::string jsonMessage(const std::exception& e) {
    constexpr std::size_t kHead = 160;
    constexpr std::size_t kTail = 80;
    std::string_view what = e.what();
    if (!what.empty() && what.front() == '[') {
        const auto close = what.find("] ");
        if (close != std::string_view::npos) what.remove_prefix(close + 2);
    }
    if (what.size() <= kHead + kTail) return std::string(what);
    return std::string(what.substr(0, kHead)) + "..." + std::string(what.substr(what.size() - kTail));
}

// The deepest nesting of arrays and objects accepted. A calibration nests two
// levels (an object of arrays); the cap leaves room for unknown keys while
// keeping the JSON library, whose copy and dump recurse once per level, far
// from the end of the stack.
constexpr int kMaxJsonDepth = 64;

// Scans the brackets outside strings before the library sees the text.
records::MaybeError checkNesting(std::string_view json, std::string_view name) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\') {
                ++i;  // the escaped character cannot end the string
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) {
                return records::Error{std::string(name) + ": arrays and objects nested deeper than " +
                                        std::to_string(kMaxJsonDepth) + " levels at byte " + std::to_string(i + 1)};
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::nullopt;
}

// A calibration factor divides its channel's nominal band responsivity: near
// 1 for the direct instrument (0.95 to 1.1 in the demonstration files), tens
// for the global one (6.5 to 40). The range below reaches three decades under
// the first and 25 times over the largest: any instrument that works lies
// inside it, while 0, a negative factor or 1e308 (a typing error) would turn
// every row into a plausible-looking spectrum of zero or infinite currents.
constexpr double kMinCalibrationFactor = 1e-3;
constexpr double kMaxCalibrationFactor = 1e3;

// The line of the JSON text on which key (as the file spells it) is written
// last, the one whose value was taken; 0 when it cannot be found.
std::size_t lineOfKey(std::string_view json, std::string_view key) {
    const std::string quoted = "\"" + std::string(key) + "\"";
    const auto at = json.rfind(quoted);
    if (at == std::string_view::npos) return 0;
    std::size_t line = 1;
    for (std::size_t i = 0; i < at; ++i) line += json[i] == '\n' ? 1 : 0;
    return line;
}

// The factors of the channels the instrument of the serial reads must lie in
// the range above; key is the factors' key as the file spells it.
records::MaybeError checkCalibrationFactors(const records::Calibration& calibration, std::string_view json,
                                            std::string_view key, std::string_view name) {
    const std::size_t channels = instrument::DescribeInstrument(calibration.SerialNumber).channelCount();
    const auto& factors = calibration.CalibrationFactors;
    for (std::size_t k = 0; k < factors.size() && k < channels; ++k) {
        if (factors[k] >= kMinCalibrationFactor && factors[k] <= kMaxCalibrationFactor) continue;
        const std::size_t line = lineOfKey(json, key);
        return records::Error{std::string(name) + (line > 0 ? ": line " + std::to_string(line) : std::string()) +
                                ": \"" + std::string(key) + "\" holds " + FormatV(factors[k]) + " for channel " +
                                std::to_string(k + 1) + "; a calibration factor lies between 0.001 and 1000"};
    }
    return std::nullopt;
}

constexpr std::string_view kCalibrationPattern = "VMET_Calibration_SN*.json";

// Why a calibration that is there was not taken: " <path>: not a regular file
// (a folder)" for the first matching entry that is not a regular file, or "".
std::string passedOver(const std::filesystem::path& folder) {
    const auto others = file_safety::FindOtherEntries(folder, kCalibrationPattern);
    const auto* names = std::get_if<std::vector<std::string>>(&others);
    if (names == nullptr || names->empty()) return "";
    const auto opened = file_safety::OpenRegularFile(folder / names->front());
    if (const auto* error = std::get_if<records::Error>(&opened)) return " " + error->text;
    return "";
}

[[noreturn]] void failWithPause(std::string_view text, std::source_location where = std::source_location::current()) {
    console::Error.Println(text, where);
    console::ExitWithPause();
}

}  // namespace

std::variant<records::Calibration, records::Error> ParseCalibration(std::string_view json, std::string_view name) {
    if (auto error = checkNesting(json, name)) return *error;
    Json document;
    try {
        document = Json::parse(json.begin(), json.end());
    } catch (const std::exception& e) {
        return records::Error{std::string(name) + ": " + jsonMessage(e)};
    }
    if (!document.is_object()) {
        return records::Error{std::string(name) + ": holds " + std::string(document.type_name()) +
                                ", expected an object of calibration values"};
    }

    records::Calibration calibration;
    std::string factorsKey;
    for (const auto& [key, value] : document.items()) {
        const auto field = fieldOf(key);
        if (!field || value.is_null()) continue;
        switch (field->field) {
            case Field::SerialNumber:
                if (value.is_number_integer() &&
                    (value.is_number_unsigned() ? value.get<std::uint64_t>() <= INT64_MAX : true)) {
                    calibration.SerialNumber = value.get<std::int64_t>();
                } else {
                    return records::Error{typeError(name, key, value, "an integer")};
                }
                break;
            case Field::Date: {
                if (!value.is_string()) return records::Error{typeError(name, key, value, "an RFC 3339 date-time text")};
                const auto date = parseRfc3339(value.get_ref<const std::string&>());
                if (!date) {
                    return records::Error{std::string(name) + ": \"" + key + "\" holds " + value.dump().substr(0, 64) +
                                            ", expected an RFC 3339 date-time such as \"2021-03-15T00:00:00Z\""};
                }
                calibration.Date = *date;
                break;
            }
            case Field::TempCoefficients:
            case Field::CalibrationFactors: {
                if (!value.is_array()) return records::Error{typeError(name, key, value, "an array of numbers")};
                std::vector<double> numbers;
                for (const auto& element : value) {
                    if (!element.is_number()) {
                        return records::Error{typeError(name, key, element, "numbers in the array")};
                    }
                    numbers.push_back(element.get<double>());
                }
                (field->field == Field::TempCoefficients ? calibration.TempCoefficients
                                                         : calibration.CalibrationFactors) = std::move(numbers);
                if (field->field == Field::CalibrationFactors) factorsKey = key;
                break;
            }
            default: {
                if (!value.is_number()) return records::Error{typeError(name, key, value, "a number")};
                const double number = value.get<double>();
                switch (field->field) {
                    case Field::AdcSlope: calibration.AdcSlope = number; break;
                    case Field::AdcIntercept: calibration.AdcIntercept = number; break;
                    case Field::It1CalibrationFactor: calibration.It1CalibrationFactor = number; break;
                    default: calibration.ReferenceTemperature = number; break;
                }
            }
        }
    }
    if (auto error = checkCalibrationFactors(calibration, json, factorsKey, name)) return *error;
    return calibration;
}

std::variant<records::Calibration, records::Error> ReadCalibrationFile(const std::filesystem::path& path) {
    auto text = file_safety::ReadRegularFile(path, kMaxCalibrationBytes, "a calibration file");
    if (auto* error = std::get_if<records::Error>(&text)) return *error;
    return ParseCalibration(std::get<std::string>(text), path.string());
}

std::int64_t SerialFromFileName(std::string_view fileName, const instrument::Instrument& instrument) {
    const auto sn = fileName.find("SN");
    if (sn == std::string_view::npos) return 0;
    const auto maxDigits = static_cast<std::size_t>(instrument.serialDigits);
    std::int64_t serial = 0;
    for (std::size_t i = sn + 2, n = 0; i < fileName.size() && n < maxDigits && isDigit(fileName[i]); ++i, ++n) {
        serial = serial * 10 + (fileName[i] - '0');
    }
    return serial;
}

records::MaybeError CheckCalibrationChannels(const records::Calibration& calibration,
                                             const instrument::Instrument& described, std::string_view name) {
    const std::size_t channels = described.channelCount();
    const std::string instrument = std::string(records::KindName(described.kind)) + " instrument SN" +
                                   std::to_string(described.serial);
    // The direct instrument's linear temperature law takes exactly one
    // coefficient per channel.
    if (described.kind == records::InstrumentKind::Direct && calibration.TempCoefficients.size() != channels) {
        return records::Error{std::string(name) + ": the " + instrument + " needs exactly " +
                                std::to_string(channels) + " TempCoefficients, the file holds " +
                                std::to_string(calibration.TempCoefficients.size())};
    }
    for (const auto& [list, key] : {std::pair{&calibration.TempCoefficients, "TempCoefficients"},
                                    std::pair{&calibration.CalibrationFactors, "CalibrationFactors"}}) {
        if (list->size() < channels) {
            return records::Error{std::string(name) + ": the " + instrument + " has " + std::to_string(channels) +
                                    " channels, the file holds " + std::to_string(list->size()) + " " + key};
        }
    }
    return std::nullopt;
}

std::variant<records::Calibration, records::Error> getDeviceCalibration() {
    const auto found = file_safety::FindFiles(file_safety::ExecutableFolder(), kCalibrationPattern);
    if (auto* error = std::get_if<records::Error>(&found)) return *error;
    const auto& names = std::get<std::vector<std::string>>(found);
    if (names.empty()) failWithPause("No calibration file." + passedOver(file_safety::ExecutableFolder()));
    if (names.size() > 1) failWithPause("Too many calibration files.");

    const auto path = file_safety::ExecutableFolder() / names.front();
    auto read = ReadCalibrationFile(path);
    if (auto* error = std::get_if<records::Error>(&read)) failWithPause(error->text);
    auto& calibration = std::get<records::Calibration>(read);

    const instrument::Instrument described = instrument::DescribeInstrument(calibration.SerialNumber);
    if (SerialFromFileName(names.front(), described) != calibration.SerialNumber) {
        failWithPause("Serial number in file name does not match calibration file");
    }
    if (const auto error = CheckCalibrationChannels(calibration, described, path.string())) {
        failWithPause(error->text);
    }
    return calibration;
}

}  // namespace station
