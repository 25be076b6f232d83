/*
 * Checks how a processed raw file moves into the archive folder beside it, using real files in a
 * scratch folder. ArchiveFileIn moves by name alone, while ArchiveReadFileIn also takes the
 * descriptor and identity from the reading and leaves the file in place if it no longer matches.
 * The rule behind the tests is that no data is lost: an older archived file gets a number before a
 * different one takes its name, and after a failure the raw file is still there. An empty error
 * means success, so ASSERT_FALSE on a result expects the move to have worked.
 */
#include "file_safety/archive.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/scratch_folder.h"
#include "support/tmpfs_mount.h"

namespace {

using file_safety::ArchiveFileIn;
using file_safety::NumberedArchiveName;
using testsupport::ScratchFolder;

const std::string kName = "2021-03-15_VMET_Raw_Data_SN107.csv";
const std::string kArchived = "archive/" + kName;

// Uses the error_code overload, so a folder that is missing, or is a plain file, gives an empty
// list instead of an exception. The names are sorted because directory order is unspecified.
std::vector<std::string> entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// lstat looks at a link itself, not at its target. If the call fails, the zeroed struct makes the
// result 0.
ino_t inode(const std::filesystem::path& file) {
    struct stat info {};
    ::lstat(file.c_str(), &info);
    return info.st_ino;
}

// The number goes in front of the suffix, so "SN120.1.csv" no longer ends in "SN120.csv" and a
// search for raw files of that serial number passes it by.
TEST(Archive, NumberedNamesKeepTheSuffixAndLeaveTheRawPattern) {
    EXPECT_EQ(NumberedArchiveName("2021-06-15_VMET_Raw_Data_SN120.csv", 1), "2021-06-15_VMET_Raw_Data_SN120.1.csv");
    EXPECT_EQ(NumberedArchiveName("x_VMET_Raw_Data_SN 95.csv", 12), "x_VMET_Raw_Data_SN 95.12.csv");
}

// A station that processes several times a day archives several files of one
// name: every one is kept, the plain name holding the latest; the move is a
// rename (the inode goes with it).
TEST(Archive, SameNamedFilesAreAllKeptAndIdenticalOnesReplaced) {
    ScratchFolder base;
    const std::string big = "header\n" + std::string(200000, 'x') + "\n";  // more than one compare buffer
    // Four files leave three entries. The first big moves morning to number 1; the second big
    // equals the archived one and adds no number; the last moves big to number 2. As the last text
    // begins with all 200008 bytes of big, a comparison that stopped early would take them for
    // equal.
    const std::string texts[] = {"header\nmorning\n", big, big, big + "evening\n"};
    for (const auto& text : texts) {
        const auto raw = base.Write(kName, text);
        // Has to be read before the move, as the name is gone afterwards.
        const ino_t before = inode(raw);
        ASSERT_FALSE(ArchiveFileIn(base.path(), kName));
        EXPECT_FALSE(std::filesystem::exists(raw));
        EXPECT_EQ(inode(base.path() / kArchived), before);
    }
    // The numbered names sort before the plain one because a digit comes before the c of csv.
    EXPECT_EQ(entries(base.path() / "archive"),
              (std::vector<std::string>{NumberedArchiveName(kName, 1), NumberedArchiveName(kName, 2), kName}));
    EXPECT_EQ(base.Read(kArchived), texts[3]);
    EXPECT_EQ(base.Read("archive/" + NumberedArchiveName(kName, 1)), texts[0]);
    EXPECT_EQ(base.Read("archive/" + NumberedArchiveName(kName, 2)), big);
}

// A raw file that is a link: the archive holds the bytes, the link goes, the
// data it pointed at stays.
TEST(Archive, ALinkedRawFileIsArchivedAsItsBytes) {
    ScratchFolder base;
    const auto data = base.Write("elsewhere/data.csv", "header\nrow\n");
    std::filesystem::create_symlink(data, base.path() / kName);
    ASSERT_FALSE(ArchiveFileIn(base.path(), kName));
    // symlink_status examines the name itself. Plain exists() follows links, so it would also
    // report a dangling link as absent, and is_regular_file would accept a link to a file.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(base.path() / kName)));
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(base.path() / kArchived)));
    EXPECT_EQ(base.Read(kArchived), "header\nrow\n");
    EXPECT_EQ(base.Read("elsewhere/data.csv"), "header\nrow\n");
}

// Whether the file system of folder grants read leases to this process.
bool leasesGranted(const ScratchFolder& base) {
    const auto probe = base.Write("lease-probe", "");
    const int fd = ::open(probe.c_str(), O_RDONLY);
    const bool granted = ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
    ::close(fd);
    std::filesystem::remove(probe);
    return granted;
}

// A raw file that is not the file read, as it was read, or that a process
// holds open for writing, stays in place and the archive gets nothing.
TEST(Archive, OnlyTheFileReadAsItWasReadIsArchived) {
    // meanwhile plays the other process between reading and archiving; it hands back a descriptor
    // through writer if that has to stay open during the archiving. A null stays means the file
    // must be archived.
    struct Case { const char* what; void (*meanwhile)(const ScratchFolder&, int& writer); const char* stays; };
    const Case cases[] = {
        {"unchanged", [](const ScratchFolder&, int&) {}, nullptr},
        {"rows appended",
         [](const ScratchFolder& b, int&) { std::ofstream(b.path() / kName, std::ios::app) << "row 2\n"; },
         "changed while it was processed (it grew from 13 to 19 bytes)"},
        {"replaced",
         [](const ScratchFolder& b, int&) {
             // Same text and same size as the original, so only the file's identity can give the
             // exchange away.
             b.Write("new.csv", "header\nrow 1\n");
             std::filesystem::rename(b.path() / "new.csv", b.path() / kName);
         },
         "changed while it was processed (another file took its name)"},
        {"open for writing",
         [](const ScratchFolder& b, int& writer) { writer = ::open((b.path() / kName).c_str(), O_WRONLY | O_APPEND); },
         "is open for writing in another process"},
    };
    bool noLeases = false;
    for (const auto& c : cases) {
        ScratchFolder base;
        // Only the writer case depends on leases. The skip is reported after the loop because
        // GTEST_SKIP returns from the test at once.
        if (std::string(c.what) == "open for writing" && !leasesGranted(base)) {
            noLeases = true;
            continue;
        }
        const auto raw = base.Write(kName, "header\nrow 1\n");
        const int readFd = ::open(raw.c_str(), O_RDONLY);
        // Taken before meanwhile runs, so that it describes the file as it was read.
        const auto read = file_safety::IdentityOf(readFd);
        ASSERT_TRUE(read);
        int writer = -1;
        c.meanwhile(base, writer);
        // Read after the change, since the file must stay as the other process left it: 19 bytes
        // in the appended case, not 13.
        const std::string inPlace = base.Read(kName);
        const auto outcome = file_safety::ArchiveReadFileIn(base.path(), kName, readFd, *read);
        // Both descriptors are closed before the assertions, because a failing ASSERT leaves the
        // test immediately.
        if (writer >= 0) ::close(writer);
        ::close(readFd);
        ASSERT_FALSE(outcome.error) << c.what << ": " << outcome.error->text;
        if (c.stays == nullptr) {
            EXPECT_FALSE(outcome.staysBecause) << c.what;
            EXPECT_EQ(base.Read(kArchived), "header\nrow 1\n");
            continue;
        }
        ASSERT_TRUE(outcome.staysBecause) << c.what;
        // Staying in place is an outcome of its own, not an error: error is empty and the reason
        // is in staysBecause.
        EXPECT_EQ(*outcome.staysBecause, c.stays);
        EXPECT_EQ(base.Read(kName), inPlace) << c.what;
        EXPECT_EQ(entries(base.path() / "archive"), std::vector<std::string>{}) << c.what;
    }
    if (noLeases) GTEST_SKIP() << "the scratch file system grants no leases: the writer case was not run";
}

// A failure leaves the raw file where it was and nothing half-made in the archive.
TEST(Archive, FailuresLeaveTheRawFileInPlace) {
    struct Case { const char* what; void (*arrange)(const ScratchFolder&); };
    const Case cases[] = {
        {"no raw file", [](const ScratchFolder&) {}},
        {"a file where the archive folder should be",
         [](const ScratchFolder& b) { b.Write("archive", "not a folder"); }},
        {"a folder at the archived name",
         [](const ScratchFolder& b) { std::filesystem::create_directories(b.path() / kArchived / "inside"); }},
        {"a link at the archived name",
         [](const ScratchFolder& b) {
             b.Write("victim", "v");
             std::filesystem::create_directories(b.path() / "archive");
             std::filesystem::create_symlink(b.path() / "victim", b.path() / kArchived);
         }},
    };
    for (const auto& c : cases) {
        ScratchFolder base;
        if (std::string(c.what) != "no raw file") base.Write(kName, "header\n");
        c.arrange(base);
        // Taken after arrange, so the comparison covers what the case itself put into the archive.
        const auto before = entries(base.path() / "archive");
        const auto error = ArchiveFileIn(base.path(), kName);
        ASSERT_TRUE(error) << c.what;
        EXPECT_NE(error->text.find(kName), std::string::npos) << error->text;
        if (std::string(c.what) != "no raw file") {
            EXPECT_EQ(base.Read(kName), "header\n") << c.what;
        }
        EXPECT_EQ(entries(base.path() / "archive"), before) << c.what;
        // Only the link case creates victim; its content shows that nothing was written through
        // the link.
        if (std::filesystem::exists(base.path() / "victim")) {
            EXPECT_EQ(base.Read("victim"), "v");
        }
    }
}

// An archive on another file system: copy, flush, rename, delete; a full one
// keeps the raw file and leaves no partial copy.
TEST(Archive, AcrossFileSystems) {
    ScratchFolder base;
    // A rename cannot cross file systems, so a separate mount forces the copying path; 64k keeps
    // it small enough to fill. Declared after base, the mount is destroyed first.
    testsupport::TmpfsMount archive(base.path() / "archive", "64k");
    if (!archive.Mounted()) GTEST_SKIP() << archive.Reason();
    base.Write(kName, "header\nmorning\n");
    ::chmod((base.path() / kName).c_str(), 0640);
    { auto e = ArchiveFileIn(base.path(), kName); ASSERT_FALSE(e) << e->text; }
    base.Write(kName, "header\nafternoon\n");
    ASSERT_FALSE(ArchiveFileIn(base.path(), kName));
    EXPECT_FALSE(std::filesystem::exists(base.path() / kName));
    EXPECT_EQ(entries(base.path() / "archive"), (std::vector<std::string>{NumberedArchiveName(kName, 1), kName}));
    EXPECT_EQ(base.Read(kArchived), "header\nafternoon\n");
    // The morning file was copied in and then renumbered, and it must keep its 0640 through both
    // steps.
    EXPECT_EQ(std::filesystem::status(base.path() / "archive" / NumberedArchiveName(kName, 1)).permissions(),
              std::filesystem::perms(0640));

    // 128 * 1024 = 131072 bytes cannot fit into the 64k mount, so the copy fails partway.
    const std::string tooBig(128 * 1024, 'x');
    base.Write(kName, tooBig);
    const auto error = ArchiveFileIn(base.path(), kName);
    ASSERT_TRUE(error);
    EXPECT_NE(error->text.find("No space left"), std::string::npos) << error->text;
    EXPECT_EQ(base.Read(kName), tooBig);
    // The list is the same as before the failed attempt: no partial copy, and the afternoon file
    // was not given a number.
    EXPECT_EQ(entries(base.path() / "archive"), (std::vector<std::string>{NumberedArchiveName(kName, 1), kName}));
}

}  // namespace
