// The command line of the C++ tools: positional arguments, options with and
// without values, --help and --version, and the messages and exit statuses
// every tool shares (docs/outputs.md, "Command lines and exit status"):
//
//   --help, --version   alone on the line: on standard output, status 0;
//                       --help prints the usage, the help and an example
//   a usage error       "<program>: <what is wrong>" and the usage on
//                       standard error, status 2 (kUsageError)
//   a failure           "<program>: <what failed>" on standard error,
//                       status 1 (Fail)
//
// Arguments are read in order; an option's values are the arguments after
// it, taken as they are (a value may begin with '-', "--seed -1"). Any
// other argument beginning with '-' is an unknown option; everything else,
// the empty text too, is positional.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace command_line {

constexpr int kFailure = 1;
constexpr int kUsageError = 2;

// What a program says about its command line.
struct Program {
    std::string_view name;   // the first word of every message and of the --version line
    std::string_view usage;  // the usage lines (ending in a newline): --help and every usage error print them
    std::string_view help;   // what --help prints after the usage
    std::size_t fewestArguments = 0;  // positional arguments
    std::size_t mostArguments = 0;
    std::string_view example;  // one command line that does something useful: --help ends with it
};

// An option's values, as given.
using Values = std::span<const std::string>;

// An option: its name ("--noise"), how many values follow it, and what the
// program does with them, called in the order the options are given:
// nullopt, or the text of a usage error ("--noise \"abc\" is not ...").
struct Option {
    std::string name;
    std::size_t values = 0;
    std::function<std::optional<std::string>(Values)> take;
};

// A command line read: what was asked, and the positional arguments or the
// usage error.
struct Reading {
    enum class Request { Run, Help, Version, UsageError };
    Request request = Request::Run;
    std::vector<std::string> arguments;  // Run: the positional arguments, in order
    std::string error;                   // UsageError: what is wrong; empty when the usage alone says it
};

// Reads args (the arguments after the program's name). --help and --version
// are requests only as the sole argument; elsewhere they are unknown options.
// An unknown option's error names it, and the option it is closest to when
// it is a near miss ("unknown option --levle (did you mean --level?)").
// Stops at the first usage error: an unknown option, an option without all
// its values, a value an option refuses, then too few or too many
// positional arguments (the usage alone).
Reading ReadArguments(const Program& program, std::span<const Option> options, std::span<const std::string> args);

// The option name closest to arg, when it is a near miss: at most two
// letters inserted, removed or replaced (a transposition is two); nullopt
// otherwise.
std::optional<std::string> NearestOption(std::string_view arg, std::span<const Option> options);

// ReadArguments on main's argc and argv, with the answer given: the
// positional arguments to run with, or the exit status to end with at once
// (0 after --help or --version, kUsageError after the usage error was said).
struct Outcome {
    std::vector<std::string> arguments;
    std::optional<int> exitStatus;
};
Outcome ReadCommandLine(const Program& program, std::span<const Option> options, int argc, const char* const* argv);

// "<program>: <text>" on standard error; kFailure.
int Fail(std::string_view program, std::string_view text);

// "<program>: <text>" (nothing when text is empty) and the usage on standard
// error; kUsageError.
int UsageError(const Program& program, std::string_view text);

}  // namespace command_line
