// The batch solved on several threads writes what it writes on one: the same
// files with the same bytes, the same console, the same failure, for both
// instruments, over two raw files (the run's result record carries over from
// one file to the next) with night, dim, implausible and repeated rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <future>
#include <map>

#include "e2e/installation.h"

namespace {

using e2e::Installation;

const std::string kDirectBright[] = {"600", "1200", "1700", "1800", "1800", "1200"};
const std::string kGlobalBright[] = {"100", "200", "300", "300", "300", "200", "100", "50", "20"};

// A day's raw file of the instrument: a row every 25 minutes from 03:00 to
// 13:00 at UTC-8 (night, then the sun rising), the light changing from row
// to row; one implausible row (pressure 25 kPa), one too dim, and one
// timestamp given twice (the later row's spectrum file replaces the first).
std::string rawFile(int serial, int day) {
    const bool direct = serial < 1000;
    std::string text = (direct ? e2e::kDirectHeader : e2e::kGlobalHeader) + "\n";
    int k = 0;
    for (int minute = 3 * 60; minute <= 13 * 60; minute += 25, ++k) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "2021-06-%02d %02d:%02d:00", day, minute / 60, minute % 60);
        const double light = 0.7 + 0.3 * std::sin(0.9 * k + day);
        const std::string pressure = k == 9 ? "25" : "84.5";
        std::string row = std::string(stamp) + ", -8, 20, " + pressure + (direct ? ", 25, 30" : ", 40, 25, 12");
        const auto& bright = direct ? std::vector<std::string>(std::begin(kDirectBright), std::end(kDirectBright))
                                    : std::vector<std::string>(std::begin(kGlobalBright), std::end(kGlobalBright));
        for (std::size_t c = 0; c < bright.size(); ++c) {
            const double mV = (k == 14 && c == 0) ? 0 : std::stod(bright[c]) * light;
            char value[32];
            std::snprintf(value, sizeof value, ", %.3f", mV);
            row += value;
        }
        text += row + "\n";
        if (k == 16) text += row + "\n";
    }
    return text;
}

std::string rawName(int serial, int day) {
    return "2021-06-" + std::to_string(day) + "_VMET_Raw_Data_SN" + std::to_string(serial) + ".csv";
}

// Every file below the installation but the program, with its bytes.
std::map<std::string, std::string> outputTree(const Installation& install) {
    std::map<std::string, std::string> tree;
    for (const auto& name : install.Files("")) {
        if (name != "quillon") tree[name] = install.Read(name);
    }
    return tree;
}

// The console with each progress bar reduced to whether it ended full (its
// redraws depend on timing), each logger line to its message and the
// installation's folder to "<folder>".
std::vector<std::string> console(const std::string& output, const Installation& install) {
    std::vector<std::string> out;
    for (const auto& line : testsupport::Lines(output)) {
        std::smatch m;
        if (!line.empty() && line[0] == '\r') {
            out.push_back(line.ends_with("100%") ? "<full bar>" : "<bar>");
        } else if (std::regex_match(line, m, testsupport::kLoggerLine)) {
            std::string message = m[1].str();
            const std::string folder = install.folder.string();
            for (std::size_t at; (at = message.find(folder)) != std::string::npos;) message.replace(at, folder.size(), "<folder>");
            out.push_back("ERROR: " + message);
        } else {
            out.push_back(line);
        }
    }
    return out;
}

TEST(BatchThreads, SeveralThreadsWriteWhatOneWrites) {
    struct Scenario {
        const char* what;
        int serial;
        bool failsOnDay16;  // a plain file stands where day 16's spectrum folder would be made
    };
    const Scenario scenarios[] = {{"direct", 107, false}, {"global", 1021, false}, {"direct, day 16 fails", 107, true}};
    const std::vector<std::string> threadCounts{"1", "3", "8"};

    std::vector<std::unique_ptr<Installation>> installs;
    std::vector<const Installation*> toRun;
    std::vector<e2e::Run> runs;
    for (const auto& s : scenarios) {
        for (const auto& threads : threadCounts) {
            std::vector<std::pair<std::string, std::string>> files{{rawName(s.serial, 15), rawFile(s.serial, 15)},
                                                                   {rawName(s.serial, 16), rawFile(s.serial, 16)}};
            if (s.failsOnDay16) files.push_back({"Processed Data/Direct/spectra/20210616", "not a folder"});
            installs.push_back(std::make_unique<Installation>(s.serial, files));
            toRun.push_back(installs.back().get());
            runs.push_back({{}, "", {"QUILLON_THREADS=" + threads}});
        }
    }
    const auto results = e2e::runAll(toRun, runs);

    for (std::size_t s = 0; s < std::size(scenarios); ++s) {
        const std::size_t first = s * threadCounts.size();
        const auto reference = outputTree(*installs[first]);
        const auto referenceConsole = console(results[first].output, *installs[first]);
        // The run did its work: spectra and summaries, or the failure.
        EXPECT_GT(reference.size(), 20u) << scenarios[s].what;
        EXPECT_EQ(testsupport::LoggerMessages(results[first].output).size(), scenarios[s].failsOnDay16 ? 1u : 0u)
            << results[first].output;
        for (std::size_t t = 1; t < threadCounts.size(); ++t) {
            SCOPED_TRACE(std::string(scenarios[s].what) + ", QUILLON_THREADS=" + threadCounts[t]);
            const auto tree = outputTree(*installs[first + t]);
            EXPECT_EQ(console(results[first + t].output, *installs[first + t]), referenceConsole);
            ASSERT_EQ(tree.size(), reference.size());
            for (const auto& [name, bytes] : reference) {
                const auto found = tree.find(name);
                ASSERT_NE(found, tree.end()) << name;
                EXPECT_TRUE(found->second == bytes) << name << " differs";
            }
        }
    }
}

// Without QUILLON_THREADS the batch starts a thread per CPU the process may
// use, not per CPU of the machine: under taskset -c 0 rows are solved on the
// batch's own thread, under taskset -c 0,1 on two workers. The threads are
// counted from /proc while the run goes on: the main thread and the progress
// bar's, and the workers.
TEST(BatchThreads, DefaultFollowsTheAffinityMask) {
    if (std::system("taskset -c 0 true >/dev/null 2>&1") != 0) GTEST_SKIP() << "no taskset";
    const std::string count =
        "taskset -c \"$1\" ./quillon </dev/null >/dev/null 2>&1 & pid=$!\n"
        "most=0\n"
        "while [ -r /proc/$pid/status ] && ! grep -q '^State:[[:space:]]*Z' /proc/$pid/status 2>/dev/null; do\n"
        "  n=$(ls /proc/$pid/task 2>/dev/null | wc -l); [ \"$n\" -le \"$most\" ] || most=$n; sleep 0.02\n"
        "done\n"
        "wait $pid; echo \"$most\"\n";
    const std::pair<std::string, std::string> cpuSets[] = {{"0", "2"}, {"0,1", "4"}};
    std::vector<std::unique_ptr<Installation>> installs;
    std::vector<std::future<testsupport::ProgramRun>> runs;
    for (std::size_t i = 0; i < std::size(cpuSets); ++i) {
        std::vector<std::pair<std::string, std::string>> files;
        for (int day = 15; day <= 18; ++day) files.push_back({rawName(107, day), rawFile(107, day)});
        installs.push_back(std::make_unique<Installation>(107, files));
    }
    // Every program copied before any run starts: a copy still open for
    // writing in this process would make another run's exec fail (ETXTBSY).
    for (std::size_t i = 0; i < installs.size(); ++i) {
        runs.push_back(std::async(std::launch::async, [install = installs[i].get(), cpus = cpuSets[i].first, count] {
            return testsupport::RunProgram("/bin/sh", {"-c", count, "sh", cpus}, install->folder, "", {});
        }));
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const auto run = runs[i].get();
        EXPECT_EQ(run.output, cpuSets[i].second + "\n") << "taskset -c " << cpuSets[i].first;
        EXPECT_TRUE(installs[i]->Files("").size() > 20u) << "the run wrote nothing";
    }
}

}  // namespace
