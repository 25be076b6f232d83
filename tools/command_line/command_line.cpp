/*
 * Reads a tool's arguments against its option table and answers help, version and usage errors
 * itself. ReadCommandLine copies argv into strings and passes them to ReadArguments, which prints
 * nothing and returns a Reading; the switch on its request then writes the text and sets the exit
 * status. An outcome without an exit status means the program should run. The options' take
 * callbacks run during the reading, so those of earlier options have already acted when a later
 * argument turns out to be an error.
 */
#include "command_line/command_line.h"

#include <algorithm>
#include <cstdio>

#include "records/version.h"

namespace command_line {

namespace {

void print(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

Reading usageError(std::string error) {
    Reading r;
    r.request = Reading::Request::UsageError;
    r.error = std::move(error);
    return r;
}

std::string valuesNeeded(const Option& option) {
    return option.name + (option.values == 1 ? " needs a value" : " needs " + std::to_string(option.values) + " values");
}

// Levenshtein distance (Wagner and Fischer 1974), one row at a time.
std::size_t editDistance(std::string_view a, std::string_view b) {
    // After step i, row[j] is the distance between the first i letters of a and the first j of b;
    // it starts at i = 0, where j insertions are needed.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The old row[j] is the next column's diagonal, so it is saved before the line below
            // overwrites it.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Two edits make "--levle" "--level"; more would suggest unrelated options.
constexpr std::size_t kNearMiss = 2;

}  // namespace

std::optional<std::string> NearestOption(std::string_view arg, std::span<const Option> options) {
    std::optional<std::string> best;
    std::size_t bestDistance = kNearMiss + 1;
    for (const Option& o : options) {
        const std::size_t d = editDistance(arg, o.name);
        // The distance must also stay below half the name's length, so short names need a closer
        // match: "--out" (5 / 2 = 2) allows one edit, "--level" (7 / 2 = 3) two. On a tie the
        // option listed first wins.
        if (d < bestDistance && d < o.name.size() / 2) {
            best = o.name;
            bestDistance = d;
        }
    }
    return best;
}

Reading ReadArguments(const Program& program, std::span<const Option> options, std::span<const std::string> args) {
    Reading reading;
    if (args.size() == 1 && args[0] == "--help") {
        reading.request = Reading::Request::Help;
        return reading;
    }
    if (args.size() == 1 && args[0] == "--version") {
        reading.request = Reading::Request::Version;
        return reading;
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.empty() || arg[0] != '-') {
            reading.arguments.push_back(arg);
            continue;
        }
        const auto option = std::find_if(options.begin(), options.end(), [&](const Option& o) { return o.name == arg; });
        if (option == options.end()) {
            const auto nearest = NearestOption(arg, options);
            return usageError("unknown option " + arg + (nearest ? " (did you mean " + *nearest + "?)" : ""));
        }
        // The left side counts the arguments after this one; i is below args.size(), so the
        // unsigned subtraction cannot wrap. With 3 arguments and the option at i = 1, one is left.
        if (args.size() - 1 - i < option->values) return usageError(valuesNeeded(*option));
        // A view into args, not a copy: a take that keeps the values beyond the life of args must
        // copy them.
        const Values values = args.subspan(i + 1, option->values);
        i += option->values;
        if (option->take) {
            if (auto error = option->take(values)) return usageError(std::move(*error));
        }
    }
    if (reading.arguments.size() < program.fewestArguments || reading.arguments.size() > program.mostArguments)
        return usageError("");
    return reading;
}

Outcome ReadCommandLine(const Program& program, std::span<const Option> options, int argc, const char* const* argv) {
    // With argc 0 there is no program name to skip; the min then gives an empty list instead of a
    // start beyond the end.
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    Reading reading = ReadArguments(program, options, args);
    Outcome outcome;
    switch (reading.request) {
    case Reading::Request::Run:
        outcome.arguments = std::move(reading.arguments);
        break;
    case Reading::Request::Help:
        print(stdout, program.usage);
        print(stdout, program.help);
        if (!program.example.empty()) {
            print(stdout, "\nExample:\n  ");
            print(stdout, program.example);
            print(stdout, "\n");
        }
        outcome.exitStatus = 0;
        break;
    case Reading::Request::Version:
        std::printf("%.*s %.*s\n", static_cast<int>(program.name.size()), program.name.data(),
                    static_cast<int>(records::VersionText().size()), records::VersionText().data());
        outcome.exitStatus = 0;
        break;
    case Reading::Request::UsageError:
        outcome.exitStatus = UsageError(program, reading.error);
        break;
    }
    return outcome;
}

int Fail(std::string_view program, std::string_view text) {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(program.size()), program.data(), static_cast<int>(text.size()),
                 text.data());
    return kFailure;
}

int UsageError(const Program& program, std::string_view text) {
    if (!text.empty()) Fail(program.name, text);
    print(stderr, program.usage);
    return kUsageError;
}

}  // namespace command_line
