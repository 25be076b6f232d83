#include "day_processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace products_main {

namespace {

// A frame on a worker's pipe: kind ('S' a day started, 'R' its report), the
// day, whether it was ok, and the lengths of the two texts that follow.
struct FrameHead {
    char kind;
    bool ok;
    std::uint64_t day, outLength, errLength;
};

void print(const DayReport& report) {
    std::fwrite(report.err.data(), 1, report.err.size(), stderr);
    std::fwrite(report.out.data(), 1, report.out.size(), stdout);
    std::fflush(stderr);
    std::fflush(stdout);
}

bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool send(int fd, char kind, std::size_t day, const DayReport& report) {
    const FrameHead head{kind, report.ok, day, report.out.size(), report.err.size()};
    return writeAll(fd, &head, sizeof head) && writeAll(fd, report.out.data(), report.out.size()) &&
           writeAll(fd, report.err.data(), report.err.size());
}

[[noreturn]] void work(int fd, std::atomic<std::size_t>& next, std::size_t days,
                       const std::function<DayReport(std::size_t)>& day) {
    for (std::size_t d; (d = next.fetch_add(1)) < days;) {
        if (!send(fd, 'S', d, {})) break;
        if (!send(fd, 'R', d, day(d))) break;
    }
    ::close(fd);
    // Not through exit(): the parent's handlers (the NetCDF library's among
    // them) are the parent's; this process's files are closed already.
    ::_exit(0);
}

// The reports a worker sent, printed whole as they arrive.
struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::string pending;
    std::size_t current = SIZE_MAX;  // the day started and not reported
};

// Prints the complete frames of w.pending; false when a day failed.
bool drain(Worker& w) {
    bool ok = true;
    for (;;) {
        if (w.pending.size() < sizeof(FrameHead)) return ok;
        FrameHead head{};
        std::memcpy(&head, w.pending.data(), sizeof head);
        const std::size_t size = sizeof head + head.outLength + head.errLength;
        if (w.pending.size() < size) return ok;
        if (head.kind == 'S') {
            w.current = head.day;
        } else {
            DayReport report{w.pending.substr(sizeof head, head.outLength),
                             w.pending.substr(sizeof head + head.outLength, head.errLength), head.ok};
            print(report);
            ok = ok && report.ok;
            w.current = SIZE_MAX;
        }
        w.pending.erase(0, size);
    }
}

// Reads every worker's pipe until all are closed; false when a day failed.
bool collect(std::vector<Worker>& workers) {
    bool ok = true;
    std::vector<pollfd> polled;
    for (;;) {
        polled.clear();
        for (const auto& w : workers)
            if (w.fd >= 0) polled.push_back({w.fd, POLLIN, 0});
        if (polled.empty()) return ok;
        if (::poll(polled.data(), polled.size(), -1) < 0) {
            if (errno == EINTR) continue;
            std::perror("varomet-products: poll");
            // The workers then fail to send and end; none waits on a full pipe.
            for (auto& w : workers) {
                if (w.fd >= 0) ::close(w.fd);
                w.fd = -1;
            }
            return false;
        }
        for (const auto& p : polled) {
            if (p.revents == 0) continue;
            auto& w = *std::find_if(workers.begin(), workers.end(), [&](const Worker& x) { return x.fd == p.fd; });
            char buffer[1 << 16];
            const ssize_t n = ::read(w.fd, buffer, sizeof buffer);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n > 0) {
                w.pending.append(buffer, static_cast<std::size_t>(n));
                ok = drain(w) && ok;
                continue;
            }
            ::close(w.fd);  // the end of the pipe (or a failed read): the worker is done
            w.fd = -1;
        }
    }
}

}  // namespace

bool RunDays(std::size_t days, unsigned processes, const std::function<DayReport(std::size_t)>& day,
             const std::function<std::string(std::size_t)>& name) {
    if (processes <= 1 || days <= 1) {
        bool ok = true;
        for (std::size_t d = 0; d < days; ++d) {
            const DayReport report = day(d);
            print(report);
            ok = ok && report.ok;
        }
        return ok;
    }
    void* shared = ::mmap(nullptr, sizeof(std::atomic<std::size_t>), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        std::perror("varomet-products: mmap");
        return false;
    }
    auto* next = new (shared) std::atomic<std::size_t>(0);
    std::fflush(nullptr);  // nothing buffered is printed twice
    const pid_t parent = ::getpid();
    std::vector<Worker> workers;
    bool ok = true;
    for (unsigned p = 0; p < processes && p < days; ++p) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            std::perror("varomet-products: pipe");
            ok = false;
            break;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(1);  // the parent ended before the line above
            ::close(ends[0]);
            for (const auto& w : workers) ::close(w.fd);
            work(ends[1], *next, days, day);
        }
        ::close(ends[1]);
        if (pid < 0) {
            std::perror("varomet-products: fork");
            ::close(ends[0]);
            ok = false;
            break;
        }
        workers.push_back({pid, ends[0], {}, SIZE_MAX});
    }
    if (workers.empty()) {
        // Not one worker started: the days are made here.
        ::munmap(shared, sizeof(std::atomic<std::size_t>));
        return RunDays(days, 1, day, name);
    }
    ok = collect(workers) && ok;
    for (auto& w : workers) {
        int status = 0;
        while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
        const bool died = WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
        if (died || w.current != SIZE_MAX) {
            std::fprintf(stderr, "varomet-products: the process making %s ended before it reported (%s %d)\n",
                         w.current == SIZE_MAX ? "days" : name(w.current).c_str(),
                         WIFSIGNALED(status) ? "signal" : "status",
                         WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
            ok = false;
        }
    }
    ::munmap(shared, sizeof(std::atomic<std::size_t>));
    return ok;
}

}  // namespace products_main
