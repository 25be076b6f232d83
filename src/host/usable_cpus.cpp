#include "host/usable_cpus.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <thread>
#include <variant>
#include <vector>

#include "file_safety/input_file.h"

namespace host {

namespace {

// /proc and cgroup files are a few lines; a mount table of a busy host some
// hundred kilobytes.
constexpr std::uintmax_t kMaxSystemFileBytes = 4 * 1024 * 1024;

std::optional<std::uint64_t> wholeNumber(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t", at);
        if (start == std::string_view::npos) break;
        std::size_t end = line.find_first_of(" \t", start);
        if (end == std::string_view::npos) end = line.size();
        out.push_back(line.substr(start, end - start));
        at = end;
    }
    return out;
}

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        out.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return out;
}

// mountinfo writes space, tab, newline and backslash in paths as \ooo.
std::string unescapeMountPath(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size()) {
            const std::string_view digits = text.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string_view::npos) {
                out += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::optional<std::string> readSystemFile(const std::filesystem::path& path) {
    auto content = file_safety::ReadRegularFile(path, kMaxSystemFileBytes, "a system file");
    if (auto* text = std::get_if<std::string>(&content)) return std::move(*text);
    return std::nullopt;
}

}  // namespace

std::optional<double> CpuMaxQuota(std::string_view cpuMax) {
    while (!cpuMax.empty() && (cpuMax.back() == '\n' || cpuMax.back() == ' ')) cpuMax.remove_suffix(1);
    const auto parts = fields(cpuMax);
    if (parts.size() != 2) return std::nullopt;
    const auto quota = wholeNumber(parts[0]);
    const auto period = wholeNumber(parts[1]);
    if (!quota || !period || *period == 0) return std::nullopt;
    return static_cast<double>(*quota) / static_cast<double>(*period);
}

std::size_t UsableCpus(std::size_t affinityCpus, unsigned hardwareThreads, std::optional<double> quotaCpus) {
    std::size_t cpus = affinityCpus > 0 ? affinityCpus : hardwareThreads;
    if (quotaCpus && *quotaCpus > 0 && std::isfinite(*quotaCpus)) {
        const double allowed = std::ceil(*quotaCpus);
        if (cpus == 0 || allowed < static_cast<double>(cpus)) cpus = static_cast<std::size_t>(allowed);
    }
    return std::max<std::size_t>(cpus, 1);
}

std::string CgroupV2Path(std::string_view procSelfCgroup) {
    for (const auto line : lines(procSelfCgroup)) {
        if (line.starts_with("0::")) return std::string(line.substr(3));
    }
    return {};
}

std::optional<CgroupMount> CgroupV2Mount(std::string_view mountInfo) {
    // ID PARENT MAJOR:MINOR ROOT MOUNT-POINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER-OPTIONS
    for (const auto line : lines(mountInfo)) {
        const auto parts = fields(line);
        const auto separator = std::find(parts.begin(), parts.end(), "-");
        if (parts.size() < 5 || separator == parts.end() || separator + 1 == parts.end()) continue;
        if (*(separator + 1) != "cgroup2") continue;
        return CgroupMount{unescapeMountPath(parts[4]), unescapeMountPath(parts[3])};
    }
    return std::nullopt;
}

std::size_t UsableCpusOfThisProcess() {
    std::size_t affinity = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) affinity = static_cast<std::size_t>(CPU_COUNT(&set));

    std::optional<double> quota;
    const auto cgroup = readSystemFile("/proc/self/cgroup");
    const auto mountInfo = readSystemFile("/proc/self/mountinfo");
    const auto mount = mountInfo ? CgroupV2Mount(*mountInfo) : std::nullopt;
    std::string path = cgroup ? CgroupV2Path(*cgroup) : std::string();
    if (mount && path.starts_with('/')) {
        // The path is seen from the mounted root (a container's own root).
        if (mount->root != "/" && path.starts_with(mount->root)) path.erase(0, mount->root.size());
        const std::filesystem::path top(mount->mountPoint);
        const auto below = std::filesystem::path(path).relative_path();
        std::filesystem::path folder = below.empty() ? top : (top / below).lexically_normal();
        if (!folder.has_filename()) folder = folder.parent_path();
        const bool climbs = std::any_of(folder.begin(), folder.end(), [](const auto& part) { return part == ".."; });
        // Each cgroup from the process's own up to the mount: the tightest quota holds.
        for (int depth = 0; !climbs && depth < 64; ++depth) {
            if (const auto text = readSystemFile(folder / "cpu.max")) {
                if (const auto cpus = CpuMaxQuota(*text); cpus && (!quota || *cpus < *quota)) quota = cpus;
            }
            if (folder == top || !folder.has_relative_path() || folder.parent_path() == folder) break;
            folder = folder.parent_path();
        }
    }
    return UsableCpus(affinity, std::thread::hardware_concurrency(), quota);
}

}  // namespace host
