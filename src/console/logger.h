// The error logger shared by batch mode, command mode and the entry function.
//
// Every line goes to standard output as
//   ERROR: 2021/03/15 10:05:07 file.cpp:123: message
// with the local date and time and the source file and line of the statement
// that reports. Callers recognise failures by the "ERROR: " prefix.
#pragma once

#include <source_location>
#include <string_view>

namespace console {

class Logger {
public:
    void Println(std::string_view message, std::source_location where = std::source_location::current()) const;
};

// The one logger of the program; it holds no state.
inline constexpr Logger Error{};

// Writes text as one logger line.
void PrintError(std::string_view text, std::source_location where = std::source_location::current());

}  // namespace console
