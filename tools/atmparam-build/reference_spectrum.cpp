/*
 * Reads a reference spectrum from CSV text into two parallel vectors, wavelength and direct normal
 * value. ReadReferenceSpectrum goes through the text line by line: lines are passed over until one
 * names both columns, and after that each line that is not blank must give a number in both. The
 * first bad row ends the read with an error that names the source and the line.
 */
#include "reference_spectrum.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace atmparam {

namespace {

std::vector<std::string> splitFields(std::string_view line) {
    // Starting with one empty field makes a line without commas one field, and a trailing comma
    // leaves an empty last field.
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == ',') fields.emplace_back();
        else if (c != '\r') fields.back() += c;
    }
    return fields;
}

// The field's first word in lower case, blanks and quotes around it dropped.
std::string firstWord(const std::string& field) {
    std::string word;
    for (char c : field) {
        if (c == '"' || (word.empty() && std::isspace(static_cast<unsigned char>(c)))) continue;
        // A blank or an opening parenthesis ends the word, so "Wavelength (nm)" and
        // "wavelength(nm)" both give "wavelength".
        if (std::isspace(static_cast<unsigned char>(c)) || c == '(') break;
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return word;
}

std::optional<double> number(const std::string& field) {
    const char* begin = field.c_str();
    while (*begin == ' ' || *begin == '\t') ++begin;
    char* end = nullptr;
    // strtod reports a range error through errno but does not clear it on success, so an old value
    // would spoil the test below. The isfinite test turns away "inf" and "nan", which strtod
    // accepts.
    errno = 0;
    const double value = std::strtod(begin, &end);
    if (end == begin || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != '\0') return std::nullopt;
    return value;
}

struct Columns {
    std::size_t wavelength = 0, direct = 0;
};

std::optional<Columns> headerColumns(const std::vector<std::string>& fields) {
    std::optional<std::size_t> wavelength, direct;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto word = firstWord(fields[i]);
        // The first matching column is kept when a name occurs twice.
        if (word == "wavelength" && !wavelength) wavelength = i;
        if (word == "direct" && !direct) direct = i;
    }
    if (!wavelength || !direct) return std::nullopt;
    return Columns{*wavelength, *direct};
}

}  // namespace

std::variant<ReferenceSpectrum, records::Error> ReadReferenceSpectrum(std::string_view text, const std::string& source) {
    ReferenceSpectrum spectrum;
    std::optional<Columns> columns;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const auto line = text.substr(0, end);
        // A last line without a newline is still read: find gives npos, substr takes the rest, and
        // text becomes empty to end the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNumber;
        const auto where = source + " line " + std::to_string(lineNumber);
        // Blank lines have already been counted, so the number in a message matches the line in
        // the file.
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        const auto fields = splitFields(line);
        if (!columns) {
            columns = headerColumns(fields);
            continue;
        }
        if (fields.size() <= std::max(columns->wavelength, columns->direct))
            return records::Error{where + ": fewer fields than the header names"};
        const auto nm = number(fields[columns->wavelength]);
        const auto value = number(fields[columns->direct]);
        if (!nm || !value) return records::Error{where + ": the wavelength or the direct normal value is not a number"};
        if (!spectrum.wavelengthNm.empty() && !(*nm > spectrum.wavelengthNm.back()))
            return records::Error{where + ": wavelengths must ascend"};
        // Tested before the row is added, so exactly kMaxReferenceRows rows are still accepted.
        if (spectrum.wavelengthNm.size() == kMaxReferenceRows)
            return records::Error{where + ": more than " + std::to_string(kMaxReferenceRows) + " rows"};
        spectrum.wavelengthNm.push_back(*nm);
        spectrum.directNormal.push_back(*value);
    }
    if (!columns)
        return records::Error{source + ": no header line naming a wavelength and a direct normal column"};
    if (spectrum.wavelengthNm.size() < 2) return records::Error{source + ": fewer than two rows of data"};
    return spectrum;
}

}  // namespace atmparam
