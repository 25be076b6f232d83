// Programs' output and written files taken apart: lines, comma-separated
// fields, and the messages of the logger's "ERROR: " lines.
#pragma once

#include <regex>
#include <string>
#include <vector>

namespace testsupport {

// The lines of text without their '\n'; a last line without one counts too.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(text.substr(start, nl - start));
    if (start < text.size()) out.push_back(text.substr(start));
    return out;
}

// The comma-separated fields of one line, empty ones included.
inline std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
        out.push_back(line.substr(start, comma - start));
    out.push_back(line.substr(start));
    return out;
}

// A logger line: "ERROR: ", date and time, the source file and line, and the
// message (the first sub-match).
inline const std::regex kLoggerLine(R"(ERROR: \d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} [^ :]+:\d+: (.*))");

// The messages of the logger lines of an output, in order. After the start-up
// dialogue's prompt (no line break; the user's answer is not echoed when
// standard input is not a terminal) a logger line follows on the same line.
inline std::vector<std::string> LoggerMessages(const std::string& output) {
    std::vector<std::string> messages;
    for (auto line : Lines(output)) {
        const std::string prompt = "Proceed (y/n): ";
        if (line.rfind(prompt, 0) == 0) line = line.substr(prompt.size());
        std::smatch m;
        if (std::regex_match(line, m, kLoggerLine)) messages.push_back(m[1]);
    }
    return messages;
}

}  // namespace testsupport
