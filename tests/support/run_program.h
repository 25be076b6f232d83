// Runs a built program the way a user does and captures what it prints.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// quillon's pause before most of its ends. A run that took less than this
// cannot have paused; one that paused took at least this long.
inline constexpr double kPauseSeconds = 5.0;

struct ProgramRun {
    std::string output;  // standard output and standard error together
    int exit_status = -1;
    double seconds = 0;
};

inline std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs program with args in working_dir, standard input from stdin_text and
// the environment variables "NAME=value" of environment added.
inline ProgramRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                             const std::filesystem::path& working_dir, const std::string& stdin_text = "",
                             const std::vector<std::string>& environment = {}) {
    const auto input = std::filesystem::temp_directory_path() / ("quillon-stdin-" + std::to_string(::getpid()) + "-" +
                                                                 std::to_string(std::rand()));
    { std::FILE* f = std::fopen(input.c_str(), "w"); std::fputs(stdin_text.c_str(), f); std::fclose(f); }
    std::string cmd = "cd " + shellQuote(working_dir.string()) + " && ";
    if (!environment.empty()) {
        cmd += "env";
        for (const auto& e : environment) cmd += " " + shellQuote(e);
        cmd += " ";
    }
    cmd += shellQuote(program.string());
    for (const auto& a : args) cmd += " " + shellQuote(a);
    cmd += " <" + shellQuote(input.string()) + " 2>&1";
    ProgramRun run;
    const auto start = std::chrono::steady_clock::now();
    std::FILE* pipe = ::popen(cmd.c_str(), "r");
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) run.output.append(buf, n);
    const int status = ::pclose(pipe);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::filesystem::remove(input);
    return run;
}

}  // namespace testsupport
