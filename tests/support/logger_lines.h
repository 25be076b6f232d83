// The logger's "ERROR: " lines in a program's output.
#pragma once

#include "support/std_regex.h"
#include <string>
#include <vector>

#include "support/text_lines.h"

namespace testsupport {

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
