// Raw data is never lost, never archived unread and never processed twice:
// the built quillon in scratch folders, facing a bad line end, a station
// that archives a file of one name twice, two runs at once, a console that
// goes away, and an output folder that is read-only or full. After every
// completed run each raw file lies exactly once, in the station folder or in
// archive/.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <future>
#include <chrono>
#include <thread>

#include "e2e/installation.h"
#include "support/tmpfs_mount.h"

namespace {

using e2e::Installation;
using testsupport::LoggerMessages;

// Every channel's current well above the threshold, at local noon: a spectrum.
const std::string kBright = "600, 1200, 1700, 1800, 1800, 1200";

std::string directRow(const std::string& timestamp) { return timestamp + ", -8, 20, 84.5, 25, 30, " + kBright; }

std::string directFile(const std::vector<std::string>& rows, const std::string& lineEnd = "\n") {
    std::string text = e2e::kDirectHeader + lineEnd;
    for (const auto& r : rows) text += r + lineEnd;
    return text;
}

std::string rawName(const std::string& date) { return date + "_VMET_Raw_Data_SN107.csv"; }

using RawFiles = std::vector<std::pair<std::string, std::string>>;

// Each raw file's bytes lie exactly once in the station folder or the archive.
void expectEachRawFileOnce(const Installation& q, const RawFiles& raw) {
    for (const auto& [name, content] : raw) {
        int copies = q.Exists(name) && q.Read(name) == content ? 1 : 0;
        for (const auto& archived : q.Files("archive")) copies += q.Read("archive/" + archived) == content ? 1 : 0;
        EXPECT_EQ(copies, 1) << name;
    }
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Lines ending in CR alone would read as one header and no rows: the file is
// refused with the reason, and neither summarised nor archived.
TEST(RawDataSafety, ACarriageReturnOnlyFileIsRefusedAndStaysInPlace) {
    const RawFiles raw{{rawName("2021-06-15"), directFile({directRow("2021-06-15 12:00:00")}, "\r")}};
    const Installation q(107, raw);
    const auto run = testsupport::RunProgram(q.program, {}, q.folder);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_GE(run.seconds, testsupport::kPauseSeconds);
    const auto messages = LoggerMessages(run.output);
    ASSERT_EQ(messages.size(), 1u) << run.output;
    EXPECT_NE(messages[0].find("the header holds a carriage return that ends no line"), std::string::npos)
        << messages[0];
    EXPECT_EQ(q.Files("archive"), std::vector<std::string>{});
    EXPECT_EQ(q.Files("Processed Data"), std::vector<std::string>{});
    expectEachRawFileOnce(q, raw);
}

// The logger starts a second file of the same name after the first was
// archived: both are kept, the earlier one under a numbered name.
TEST(RawDataSafety, ASameNamedFileArchivedTwiceKeepsBoth) {
    const std::string morning = directFile({directRow("2021-06-15 09:00:00")});
    const std::string afternoon = directFile({directRow("2021-06-15 15:00:00")});
    const Installation q(107, {{rawName("2021-06-15"), morning}});
    testsupport::RunProgram(q.program, {}, q.folder);
    q.scratch.Write(rawName("2021-06-15"), afternoon);
    const auto second = testsupport::RunProgram(q.program, {}, q.folder);
    EXPECT_EQ(LoggerMessages(second.output).size(), 0u) << second.output;
    EXPECT_EQ(q.Files("archive"),
              (std::vector<std::string>{"2021-06-15_VMET_Raw_Data_SN107.1.csv", rawName("2021-06-15")}));
    EXPECT_EQ(q.Read("archive/2021-06-15_VMET_Raw_Data_SN107.1.csv"), morning);
    EXPECT_EQ(q.Read("archive/" + rawName("2021-06-15")), afternoon);
    EXPECT_FALSE(q.Exists(rawName("2021-06-15")));
}

// One day is one summary however many raw files it came from: two parts of
// a day processed in two runs, or together in one run (the second part under
// a name quillon itself gives), leave one summary of every row in time
// order; a rerun over a part that was put back writes the same bytes.
TEST(RawDataSafety, TwoRawFilesOfOneDayGiveOneSummary) {
    const std::string first = directFile({directRow("2021-06-15 09:00:00"), directRow("2021-06-15 12:00:00")});
    const std::string second = directFile({directRow("2021-06-15 10:00:00"), directRow("2021-06-15 15:00:00")});
    const std::string summary = "Processed Data/Direct/daily summary files/2021-06-15_VMET_Data_SN107.csv";
    const Installation twoRuns(107, {{rawName("2021-06-15"), first}});
    const Installation oneRun(107, {{rawName("2021-06-15"), second}, {"unread-1-" + rawName("2021-06-15"), first}});
    const auto runs = e2e::runAll({&twoRuns, &oneRun});
    twoRuns.scratch.Write(rawName("2021-06-15"), second);
    const auto secondRun = testsupport::RunProgram(twoRuns.program, {}, twoRuns.folder);
    for (const auto& run : {runs[0], runs[1], secondRun}) EXPECT_EQ(LoggerMessages(run.output).size(), 0u) << run.output;

    const std::string merged = twoRuns.Read(summary);
    std::vector<std::string> stamps;
    for (const auto& line : testsupport::Lines(merged)) stamps.push_back(line.substr(0, line.find(',')));
    EXPECT_EQ(stamps, (std::vector<std::string>{"Time stamp", "2021-06-15 09:00:00", "2021-06-15 10:00:00",
                                                "2021-06-15 12:00:00", "2021-06-15 15:00:00"}));
    EXPECT_EQ(oneRun.Read(summary), merged);

    // The later part put back from the archive and processed again.
    std::filesystem::rename(twoRuns.folder / "archive" / rawName("2021-06-15"), twoRuns.folder / rawName("2021-06-15"));
    const auto rerun = testsupport::RunProgram(twoRuns.program, {}, twoRuns.folder);
    EXPECT_EQ(LoggerMessages(rerun.output).size(), 0u) << rerun.output;
    EXPECT_EQ(twoRuns.Read(summary), merged);
}

// Drains a FIFO opened without blocking until its writer closes it or the run
// ends; `first` is called once, when the first bytes arrive (the run is then
// held in its write).
template <typename First>
std::string drainFifo(int reader, std::future<testsupport::ProgramRun>& run, First first) {
    bool started = false;
    std::string text;
    char buffer[65536];
    for (;;) {
        const bool ended = run.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
        ssize_t n;
        while ((n = ::read(reader, buffer, sizeof buffer)) > 0) {
            if (!started) {
                first();
                started = true;
            }
            text.append(buffer, static_cast<std::size_t>(n));
        }
        if ((n == 0 && !text.empty()) || ended) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(reader);
    return text;
}

// Rows appended while the run works on a file are never archived unread. To
// catch quillon between the read and the archive, the spectrum file of the
// first row is a FIFO: quillon blocks writing into it until the test, having
// appended a row to the raw file, drains it.
TEST(RawDataSafety, AFileChangedDuringTheRunStaysForTheNextRun) {
    const std::string first = directFile({directRow("2021-06-14 12:00:00")});
    const std::string appended = directRow("2021-06-14 12:00:10") + "\n";
    const std::string second = directFile({directRow("2021-06-15 12:00:00")});
    const Installation q(107, {{rawName("2021-06-14"), first}, {rawName("2021-06-15"), second}});
    const auto fifo = q.folder / "Processed Data/Direct/spectra/20210614/2021-06-14_12-00-00_VMET_Spectrum_SN107.csv";
    std::filesystem::create_directories(fifo.parent_path());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);

    auto run = std::async(std::launch::async, [&q] { return testsupport::RunProgram(q.program, {}, q.folder); });
    bool appendedInTime = false;
    const std::string spectrum = drainFifo(reader, run, [&] {
        std::ofstream(q.folder / rawName("2021-06-14"), std::ios::app) << appended;
        appendedInTime = true;
    });
    const auto result = run.get();
    ASSERT_TRUE(appendedInTime) << result.output;
    EXPECT_EQ(testsupport::Lines(spectrum).size(), 3722u);

    EXPECT_EQ(LoggerMessages(result.output).size(), 0u) << result.output;
    EXPECT_NE(result.output.find(rawName("2021-06-14") + " changed while it was processed (it grew from " +
                                 std::to_string(first.size()) + " to " + std::to_string(first.size() + appended.size()) +
                                 " bytes); it stays in place and the next run processes it whole.\n"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("All data has been processed"), std::string::npos) << "the next file and the end";
    EXPECT_EQ(q.Read(rawName("2021-06-14")), first + appended);
    EXPECT_EQ(q.Files("archive"), std::vector<std::string>{rawName("2021-06-15")});
}


// A raw file larger than one 64 KiB read block, cut short or rewritten while
// the run reads its rows: "changed while it was processed", it stays, and the
// run goes on with the next file. The first row's spectrum file is a FIFO
// that holds quillon until the test has changed the raw file.
TEST(RawDataSafety, AFileCutShortOrRewrittenWhileReadStaysAndTheRunGoesOn) {
    std::vector<std::string> rows{directRow("2021-06-14 12:00:00")};
    for (int i = 0; i < 1800; ++i) {
        char time[32];
        std::snprintf(time, sizeof time, "2021-06-14 02:%02d:%02d", i / 60 % 60, i % 60);
        rows.push_back(directRow(time));
    }
    const std::string big = directFile(rows);
    ASSERT_GT(big.size(), 2u * 65536u);
    const std::string next = directFile({directRow("2021-06-15 12:00:00")});
    const struct { const char* what; void (*change)(const std::filesystem::path&, const std::string&); } cases[] = {
        {"cut short", [](const std::filesystem::path& raw, const std::string& text) {
             std::filesystem::resize_file(raw, text.size() / 3);
         }},
        {"rewritten with fewer fields", [](const std::filesystem::path& raw, const std::string& text) {
             std::string rewritten = text;
             for (std::size_t at = rewritten.find(", 1200\n"); at != std::string::npos; at = rewritten.find(", 1200\n", at)) {
                 rewritten.replace(at, 7, "\n");
             }
             std::ofstream(raw, std::ios::binary | std::ios::trunc) << rewritten;
         }},
    };
    for (const auto& c : cases) {
        const Installation q(107, {{rawName("2021-06-14"), big}, {rawName("2021-06-15"), next}});
        const auto fifo = q.folder / "Processed Data/Direct/spectra/20210614/2021-06-14_12-00-00_VMET_Spectrum_SN107.csv";
        std::filesystem::create_directories(fifo.parent_path());
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        auto run = std::async(std::launch::async, [&q] { return testsupport::RunProgram(q.program, {}, q.folder); });
        drainFifo(reader, run, [&] { c.change(q.folder / rawName("2021-06-14"), big); });
        const auto result = run.get();
        EXPECT_EQ(LoggerMessages(result.output).size(), 0u) << c.what << "\n" << result.output;
        EXPECT_NE(result.output.find(rawName("2021-06-14") + " changed while it was processed ("), std::string::npos)
            << c.what << "\n" << result.output;
        EXPECT_TRUE(q.Exists(rawName("2021-06-14"))) << c.what;
        EXPECT_EQ(q.Files("archive"), std::vector<std::string>{rawName("2021-06-15")}) << c.what;
    }
}

// Whether this process may take read leases on files in folder.
bool leasesGranted(const std::filesystem::path& folder) {
    const auto probe = folder / "lease-probe";
    std::ofstream(probe) << "";
    const int fd = ::open(probe.c_str(), O_RDONLY);
    const bool granted = ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
    ::close(fd);
    std::filesystem::remove(probe);
    return granted;
}

// A logger that keeps its day file open: the file is processed but not
// archived while the logger holds it open for writing, so the rows it
// appends later are read by the next run (0 rows archived unread).
TEST(RawDataSafety, AFileHeldOpenForWritingIsNotArchived) {
    const std::string morning = directFile({directRow("2021-06-14 09:00:00")});
    const std::string afternoon = directRow("2021-06-14 15:00:00") + "\n";
    const RawFiles raw{{rawName("2021-06-14"), morning}, {rawName("2021-06-15"), directFile({directRow("2021-06-15 12:00:00")})}};
    const Installation q(107, raw);
    if (!leasesGranted(q.folder)) GTEST_SKIP() << "the scratch file system grants no leases";
    const int logger = ::open((q.folder / rawName("2021-06-14")).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(logger, 0);
    const auto first = testsupport::RunProgram(q.program, {}, q.folder);
    ASSERT_EQ(::write(logger, afternoon.data(), afternoon.size()), static_cast<ssize_t>(afternoon.size()));
    ::close(logger);
    EXPECT_EQ(LoggerMessages(first.output).size(), 0u) << first.output;
    EXPECT_NE(first.output.find(rawName("2021-06-14") +
                                " is open for writing in another process; it stays in place and the next run "
                                "processes it whole.\n"),
              std::string::npos)
        << first.output;
    EXPECT_EQ(q.Files("archive"), std::vector<std::string>{rawName("2021-06-15")});

    const auto second = testsupport::RunProgram(q.program, {}, q.folder);
    EXPECT_EQ(LoggerMessages(second.output).size(), 0u) << second.output;
    EXPECT_EQ(q.Read("archive/" + rawName("2021-06-14")), morning + afternoon);
    const auto summary = q.Read("Processed Data/Direct/daily summary files/2021-06-14_VMET_Data_SN107.csv");
    EXPECT_EQ(count(summary, "2021-06-14 15:00:00"), 1u) << "the appended row was processed";
}

// The move delayed between the check and the rename (strace holds quillon's
// renameat2 for 1.5 s): rows appended, or a whole new file put at the raw
// name, in that moment are never archived unread.
TEST(RawDataSafety, ADelayedMoveNeverArchivesRowsUnread) {
    if (std::system("strace -f -o /dev/null -e trace=renameat2 true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "strace cannot trace here";
    }
    const std::string original = directFile({directRow("2021-06-15 12:00:00")});
    const std::string appended = directRow("2021-06-15 12:00:10") + "\n";
    const std::string replacement = directFile({directRow("2021-06-15 13:00:00"), directRow("2021-06-15 13:00:10")});
    const struct { const char* what; bool replace; } cases[] = {{"append", false}, {"replace", true}};
    for (const auto& c : cases) {
        const Installation q(107, {{rawName("2021-06-15"), original}});
        const auto raw = q.folder / rawName("2021-06-15");
        const auto summary = q.folder / "Processed Data/Direct/daily summary files/2021-06-15_VMET_Data_SN107.csv";
        auto run = std::async(std::launch::async, [&q] {
            return testsupport::RunProgram("strace", {"-f", "-o", "/dev/null", "-e", "trace=renameat2", "-e",
                                                      "inject=renameat2:delay_enter=1500000", q.program.string()},
                                           q.folder);
        });
        // The summary is written just before the move.
        while (!std::filesystem::exists(summary) &&
               run.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (c.replace) {
            std::ofstream(q.folder / "new.csv", std::ios::binary) << replacement;
            std::filesystem::rename(q.folder / "new.csv", raw);
        } else {
            // Waits while quillon holds its lease on the file.
            std::ofstream(raw, std::ios::binary | std::ios::app) << appended;
        }
        const auto result = run.get();
        EXPECT_EQ(LoggerMessages(result.output).size(), 0u) << c.what << "\n" << result.output;
        EXPECT_NE(result.output.find(rawName("2021-06-15") + " changed while it was processed ("), std::string::npos)
            << c.what << "\n" << result.output;
        EXPECT_EQ(q.Read(rawName("2021-06-15")), c.replace ? replacement : original + appended) << c.what;
        EXPECT_EQ(q.Files("archive"), std::vector<std::string>{}) << c.what;
    }
}

// A run that finds the folder locked says so in one logger line and touches
// nothing; two runs started together process every file once between them.
TEST(RawDataSafety, OneRunPerStationFolder) {
    const RawFiles raw{{rawName("2021-06-14"), directFile({directRow("2021-06-14 12:00:00")})},
                       {rawName("2021-06-15"), directFile({directRow("2021-06-15 12:00:00")})}};
    const Installation held(107, raw);
    const int lock = ::open((held.folder / ".quillon.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    const Installation pair(107, raw);
    const auto runs = e2e::runAll({&held, &pair, &pair});
    ::close(lock);

    const auto messages = LoggerMessages(runs[0].output);
    ASSERT_EQ(messages.size(), 1u) << runs[0].output;
    EXPECT_EQ(messages[0].rfind("Another quillon run is active in " + held.folder.string(), 0), 0u) << messages[0];
    EXPECT_EQ(count(runs[0].output, "Processing file:"), 0u);
    EXPECT_GE(runs[0].seconds, testsupport::kPauseSeconds) << "the orderly end";
    for (const auto& [name, content] : raw) EXPECT_EQ(held.Read(name), content);
    EXPECT_EQ(held.Files("archive"), std::vector<std::string>{});

    // The second of the pair either found the lock taken or, started after the
    // first had finished, nothing left to do; never an error about a file.
    for (const auto& name : {rawName("2021-06-14"), rawName("2021-06-15")}) {
        EXPECT_EQ(count(runs[1].output + runs[2].output, "Processing file:  " + name), 1u) << name;
    }
    for (std::size_t i : {1u, 2u}) {
        for (const auto& m : LoggerMessages(runs[i].output)) {
            EXPECT_EQ(m.rfind("Another quillon run is active", 0), 0u) << m;
        }
    }
    expectEachRawFileOnce(pair, raw);
    EXPECT_FALSE(pair.Exists(rawName("2021-06-14")));
    EXPECT_FALSE(pair.Exists(rawName("2021-06-15")));
}

// The console reader goes away after 100 bytes: every file is still processed.
TEST(RawDataSafety, AClosedConsoleDoesNotStopTheRun) {
    RawFiles raw;
    for (const auto& day : {"2021-06-13", "2021-06-14", "2021-06-15"}) {
        raw.push_back({rawName(day), directFile({directRow(std::string(day) + " 12:00:00")})});
    }
    const Installation q(107, raw);
    const std::string command = "cd " + testsupport::shellQuote(q.folder.string()) + " && ./quillon </dev/null | head -c 100 >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(q.Files("archive"), (std::vector<std::string>{rawName("2021-06-13"), rawName("2021-06-14"),
                                                            rawName("2021-06-15")}));
    EXPECT_EQ(q.Files("Processed Data/Direct/daily summary files").size(), 3u);
    expectEachRawFileOnce(q, raw);
}

// Results that cannot be written keep their raw file in place: a read-only
// output folder, and one that fills up after the first file's results.
TEST(RawDataSafety, AReadOnlyOrFullOutputFolderLosesNothing) {
    const RawFiles raw{{rawName("2021-06-14"), directFile({directRow("2021-06-14 12:00:00")})},
                       {rawName("2021-06-15"), directFile({directRow("2021-06-15 12:00:00"),
                                                           directRow("2021-06-15 12:00:10")})}};
    const Installation readOnly(107, raw);
    const Installation full(107, raw);
    const auto output = [](const Installation& q) { return q.folder / "Processed Data"; };
    // Root writes through permission bits, so it gets a read-only mount instead.
    testsupport::TmpfsMount readOnlyMount(output(readOnly), "64k", true);
    if (!readOnlyMount.Mounted()) ::chmod(output(readOnly).c_str(), 0555);
    // Room for one spectrum file (about 150 kB) and a summary, not for two.
    testsupport::TmpfsMount fullMount(output(full), "200k");

    const auto runs = e2e::runAll({&readOnly, &full});
    ::chmod(output(readOnly).c_str(), 0755);

    const auto readOnlyMessages = LoggerMessages(runs[0].output);
    ASSERT_EQ(readOnlyMessages.size(), 1u) << runs[0].output;
    EXPECT_EQ(readOnly.Files("archive"), std::vector<std::string>{});
    expectEachRawFileOnce(readOnly, raw);

    if (!fullMount.Mounted()) GTEST_SKIP() << fullMount.Reason();
    const auto fullMessages = LoggerMessages(runs[1].output);
    ASSERT_EQ(fullMessages.size(), 1u) << runs[1].output;
    EXPECT_NE(fullMessages[0].find("No space left on device"), std::string::npos) << fullMessages[0];
    EXPECT_EQ(full.Files("archive"), std::vector<std::string>{rawName("2021-06-14")});
    expectEachRawFileOnce(full, raw);
}

// A command-mode output that is a FIFO or a device is written into; the node
// stays what it was. (The device is a scratch twin of /dev/null, made with
// mknod where the test runs as root.)
TEST(RawDataSafety, CommandModeWritesIntoAFifoOrADevice) {
    const Installation q(107);
    const auto record = [&](const std::filesystem::path& output) {
        return "2021-06-15 12:00:00,-8,84.5,20,25,30,600,1200,1700,1800,1800,1200," + output.string() + "," +
               (q.folder / e2e::calibrationName(107)).string();
    };

    const auto fifo = q.folder / "fifo.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader end is opened first without blocking (and not inherited by
    // quillon), then drained while quillon writes: the spectrum file is larger
    // than a pipe holds. It stops at the writer's close, or once quillon has
    // ended, so that a fault cannot hang the test.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::atomic<bool> ended{false};
    auto drained = std::async(std::launch::async, [reader, &ended] {
        std::string text;
        char buffer[65536];
        for (;;) {
            const bool last = ended.load();
            ssize_t n;
            while ((n = ::read(reader, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
            if ((n == 0 && !text.empty()) || last) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::close(reader);
        return text;
    });
    const auto run = testsupport::RunProgram(q.program, {"d", record(fifo)}, q.folder);
    ended = true;
    EXPECT_EQ(run.output, "");
    const std::string text = drained.get();
    EXPECT_EQ(testsupport::Lines(text).size(), 3722u);
    EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(fifo)));

    const auto device = q.folder / "null";
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "cannot make a device node (" << std::strerror(errno) << "); this case needs root";
    }
    const auto toDevice = testsupport::RunProgram(q.program, {"d", record(device)}, q.folder);
    EXPECT_EQ(toDevice.output, "");
    EXPECT_TRUE(std::filesystem::is_character_file(std::filesystem::symlink_status(device)));
    EXPECT_EQ(q.Files(""), (std::vector<std::string>{e2e::calibrationName(107), "atmParam.data", "quillon",
                                                      "user_settings.ini"}));
}

}  // namespace
