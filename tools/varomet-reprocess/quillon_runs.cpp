#include "quillon_runs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <thread>
#include <variant>

#include <fmt/format.h>

#include "run_schedule.h"

extern char** environ;

namespace reprocess {

namespace {

namespace fs = std::filesystem;

// How often the running stations are looked at: short against a station's
// run (seconds), long enough to cost nothing.
constexpr auto kPollInterval = std::chrono::milliseconds(20);

struct Active {
    pid_t pid = -1;
    std::size_t run = 0;
    unsigned threads = 1;
    bool working = true;  // raw files left
};

bool rawFilesLeft(const ScratchRun& run) {
    std::error_code ec;
    for (const auto& name : run.rawFiles)
        if (fs::exists(run.folder / name, ec)) return true;
    return false;
}

// Starts folder/quillon in a process group of its own, standard input from
// /dev/null, output to the log. The child dies with this process: a
// varomet-reprocess killed with SIGKILL cannot end its children, so each
// asks the kernel for SIGKILL when its parent dies (PR_SET_PDEATHSIG), and
// one whose parent died before it asked ends at once. Between fork and exec
// only async-signal-safe calls; everything they need is made before.
std::variant<pid_t, records::Error> spawn(const ScratchRun& run, const std::vector<std::string>& environment) {
    const fs::path program = run.folder / "quillon";
    std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
    std::vector<char*> envp;
    for (const auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) return records::Error{"cannot start " + program.string() + ": " + std::strerror(errno)};
    if (pid == 0) {
        ::setpgid(0, 0);
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(127);
        const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        const int out = ::open(run.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) ::_exit(127);
        if (::chdir(run.folder.c_str()) != 0) ::_exit(127);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::setpgid(pid, pid);  // also from here, so that the group exists before kill(-pid) is ever sent
    return pid;
}

std::string firstErrorLine(const fs::path& log) {
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("ERROR: ", 0) == 0) return line;
    return "no ERROR line; see " + log.string();
}

// Whether the log's last line is quillon's closing line: the run is in its
// closing pause. Only the end of the log is read.
bool inClosingPause(const fs::path& log) {
    std::ifstream in(log, std::ios::binary);
    if (!in) return false;
    const std::string expected = std::string(kClosingLine) + "\n";
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < static_cast<std::streamoff>(expected.size())) return false;
    in.seekg(size - static_cast<std::streamoff>(expected.size()));
    std::string tail(expected.size(), '\0');
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    return in && tail == expected;
}

std::vector<std::string> environmentWithThreads(const std::vector<std::string>& base, unsigned threads) {
    auto environment = base;
    environment.push_back(fmt::format("QUILLON_THREADS={}", threads));
    return environment;
}

}  // namespace

records::MaybeError PlaceProgram(const fs::path& program, const fs::path& folder) {
    std::error_code ec;
    const fs::path target = folder / "quillon";
    fs::create_hard_link(program, target, ec);
    if (!ec) return std::nullopt;
    fs::copy_file(program, target, fs::copy_options::overwrite_existing, ec);
    if (ec) return records::Error{"cannot place " + program.string() + " in " + folder.string() + ": " + ec.message()};
    fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec, ec);
    if (ec) return records::Error{"cannot make " + target.string() + " executable: " + ec.message()};
    return std::nullopt;
}

records::MaybeError RunAll(const std::vector<ScratchRun>& runs, unsigned jobs) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "QUILLON_THREADS=", 16) != 0) environment.emplace_back(*e);

    std::vector<std::size_t> rows;
    for (const auto& run : runs) rows.push_back(run.rows);
    std::size_t totalRows = 0;
    for (std::size_t r : rows) totalRows += r;
    const std::vector<std::size_t> order = LargestFirst(rows);

    std::vector<Active> active;
    std::size_t next = 0;  // into order
    std::optional<records::Error> failure;
    std::vector<bool> exitedBadly(runs.size(), false);
    while (next < order.size() || !active.empty()) {
        unsigned busy = 0;
        for (const auto& a : active) busy += a.working ? a.threads : 0;
        while (!failure && next < order.size()) {
            const std::size_t r = order[next];
            const unsigned threads = ThreadsOfShare(runs[r].rows, totalRows, jobs);
            if (busy > 0 && busy + threads > jobs) break;
            auto started = spawn(runs[r], environmentWithThreads(environment, threads));
            if (auto* e = std::get_if<records::Error>(&started)) {
                failure = *e;
                break;
            }
            active.push_back({std::get<pid_t>(started), r, threads, true});
            busy += threads;
            ++next;
        }
        if (failure && active.empty()) break;
        std::this_thread::sleep_for(kPollInterval);
        bool allPausing = !failure && next == order.size();
        for (std::size_t i = 0; i < active.size();) {
            int status = 0;
            const pid_t done = waitpid(active[i].pid, &status, WNOHANG);
            if (done == active[i].pid || (done < 0 && errno == ECHILD)) {
                if (done == active[i].pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
                    exitedBadly[active[i].run] = true;
                active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            if (active[i].working && !rawFilesLeft(runs[active[i].run])) active[i].working = false;
            allPausing = allPausing && !active[i].working && inClosingPause(runs[active[i].run].log);
            ++i;
        }
        // Nothing left to do but the closing pauses: end them.
        if (allPausing && !active.empty()) {
            for (const auto& a : active) kill(-a.pid, SIGTERM);
            for (const auto& a : active) waitpid(a.pid, nullptr, 0);
            active.clear();
        }
    }
    if (failure) return failure;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (rawFilesLeft(runs[r]) || exitedBadly[r])
            return records::Error{"quillon in " + runs[r].folder.string() +
                                  " did not process every raw file: " + firstErrorLine(runs[r].log)};
    }
    return std::nullopt;
}

}  // namespace reprocess
