// The tools' command line: what a line asks for, the positional arguments,
// the options' values handed over in order, and the usage error that names
// what is wrong.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "command_line/command_line.h"

namespace {

using command_line::Reading;
using Request = Reading::Request;

struct Given {
    bool daylight = false;
    std::vector<std::string> noise;   // every --noise value, in order
    std::vector<std::string> airmass;  // the two values of --airmass
};

// A program of two positional arguments (a third allowed) with a flag, an
// option of one value that refuses "bad" and one of two values.
std::vector<command_line::Option> optionsInto(Given& given) {
    return {
        {"--daylight", 0, [&](command_line::Values) -> std::optional<std::string> {
             given.daylight = true;
             return std::nullopt;
         }},
        {"--noise", 1, [&](command_line::Values v) -> std::optional<std::string> {
             if (v[0] == "bad") return "--noise \"bad\" is not a number";
             given.noise.push_back(v[0]);
             return std::nullopt;
         }},
        {"--airmass", 2, [&](command_line::Values v) -> std::optional<std::string> {
             given.airmass.assign(v.begin(), v.end());
             return std::nullopt;
         }},
    };
}

const command_line::Program kProgram{"tool", "usage: tool A B [C]\n", "help\n", 2, 3, "tool a b"};

TEST(CommandLine, ReadsArgumentsOptionsAndRequests) {
    struct Case {
        std::vector<std::string> args;
        Request request;
        std::vector<std::string> arguments;
        std::string error;
    };
    const Case cases[] = {
        {{"a", "b"}, Request::Run, {"a", "b"}, ""},
        {{"a", "b", "c"}, Request::Run, {"a", "b", "c"}, ""},
        {{"--daylight", "a", "--noise", "0.1", "b"}, Request::Run, {"a", "b"}, ""},
        // A value is taken as given, a leading '-' too; the empty text is positional.
        {{"a", "--noise", "-1", ""}, Request::Run, {"a", ""}, ""},
        {{"--airmass", "2", "6", "a", "b"}, Request::Run, {"a", "b"}, ""},
        {{"--help"}, Request::Help, {}, ""},
        {{"--version"}, Request::Version, {}, ""},
        // --help and --version are requests only alone.
        {{"a", "b", "--help"}, Request::UsageError, {}, "unknown option --help"},
        {{"--version", "a"}, Request::UsageError, {}, "unknown option --version"},
        {{"a", "b", "--nosie", "1"}, Request::UsageError, {}, "unknown option --nosie (did you mean --noise?)"},
        {{"a", "b", "--dayligth"}, Request::UsageError, {}, "unknown option --dayligth (did you mean --daylight?)"},
        {{"a", "b", "--airmas", "2", "6"}, Request::UsageError, {}, "unknown option --airmas (did you mean --airmass?)"},
        {{"a", "b", "--level"}, Request::UsageError, {}, "unknown option --level"},
        {{"a", "b", "-"}, Request::UsageError, {}, "unknown option -"},
        {{"a", "b", "--noise"}, Request::UsageError, {}, "--noise needs a value"},
        {{"a", "b", "--airmass", "2"}, Request::UsageError, {}, "--airmass needs 2 values"},
        {{"a", "b", "--noise", "bad"}, Request::UsageError, {}, "--noise \"bad\" is not a number"},
        // The first fault in the order given is the one reported.
        {{"--noise", "bad", "--nosie", "a", "b"}, Request::UsageError, {}, "--noise \"bad\" is not a number"},
        {{"--nosie", "--noise", "bad", "a", "b"}, Request::UsageError, {}, "unknown option --nosie (did you mean --noise?)"},
        // Too few or too many positional arguments: the usage alone says it.
        {{}, Request::UsageError, {}, ""},
        {{"a"}, Request::UsageError, {}, ""},
        {{"a", "b", "c", "d"}, Request::UsageError, {}, ""},
        {{"--daylight"}, Request::UsageError, {}, ""},
    };
    for (const auto& c : cases) {
        Given given;
        const auto options = optionsInto(given);
        const Reading r = command_line::ReadArguments(kProgram, options, c.args);
        const std::string line = ::testing::PrintToString(c.args);
        EXPECT_EQ(r.request, c.request) << line;
        EXPECT_EQ(r.error, c.error) << line;
        if (c.request == Request::Run) {
            EXPECT_EQ(r.arguments, c.arguments) << line;
        }
    }
}

TEST(CommandLine, OptionsAreHandedTheirValuesInOrder) {
    Given given;
    const auto options = optionsInto(given);
    const std::vector<std::string> args{"--noise", "1", "a", "--airmass", "2", "6", "--noise", "3", "--daylight", "b"};
    const Reading r = command_line::ReadArguments(kProgram, options, args);
    ASSERT_EQ(r.request, Request::Run) << r.error;
    EXPECT_EQ(given.noise, (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(given.airmass, (std::vector<std::string>{"2", "6"}));
    EXPECT_TRUE(given.daylight);
}

}  // namespace
