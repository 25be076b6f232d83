#include "file_safety/replace_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/scratch_folder.h"
#include "support/tmpfs_mount.h"

namespace {

using file_safety::Durability;
using file_safety::ReplaceFile;
using testsupport::ScratchFolder;

std::vector<std::string> entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A link planted where the temporary file used to be made ("<name>.tmp") is
// neither followed nor disturbed; the file replaces an earlier one.
TEST(ReplaceFile, ALinkPlantedAtATemporaryNameIsNotFollowed) {
    ScratchFolder base;
    base.Write("victim", "keep me");
    base.Write("out.csv", "earlier");
    std::filesystem::create_symlink(base.path() / "victim", base.path() / "out.csv.tmp");
    for (auto durability : {Durability::Renamed, Durability::Synced}) {
        ASSERT_FALSE(ReplaceFile(base.path() / "out.csv", "new\n", durability));
        EXPECT_EQ(base.Read("out.csv"), "new\n");
    }
    EXPECT_EQ(base.Read("victim"), "keep me");
    EXPECT_EQ(entries(base.path()), (std::vector<std::string>{"out.csv", "out.csv.tmp", "victim"}));
}

// A FIFO at the output name is written into and stays a FIFO. (The reader
// end is opened first, without blocking, so that a fault cannot hang the test.)
TEST(ReplaceFile, AFifoIsWrittenIntoNotReplaced) {
    ScratchFolder base;
    const auto fifo = base.path() / "out.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_FALSE(ReplaceFile(fifo, "through the pipe\n"));
    char buffer[64] = {};
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), "through the pipe\n");
    EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(fifo)));
    EXPECT_EQ(entries(base.path()), std::vector<std::string>{"out.csv"});
}

// A FIFO that nobody reads fails at once instead of holding the run in
// open(); the FIFO stays and no temporary file is made beside it.
TEST(ReplaceFile, AFifoWithoutReaderFailsAtOnce) {
    ScratchFolder base;
    const auto fifo = base.path() / "out.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto error = ReplaceFile(fifo, "nobody reads this\n");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text, "open " + fifo.string() + ": a FIFO that no process reads; nothing was written");
    EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(fifo)));
    EXPECT_EQ(entries(base.path()), std::vector<std::string>{"out.csv"});
}

// A failed write or rename leaves the earlier file and no temporary file.
TEST(ReplaceFile, AFailureLeavesNoTemporaryFile) {
    ScratchFolder base;
    std::filesystem::create_directories(base.path() / "taken" / "inside");
    const auto error = ReplaceFile(base.path() / "taken", "x");
    ASSERT_TRUE(error);
    EXPECT_NE(error->text.find("taken"), std::string::npos) << error->text;
    EXPECT_EQ(entries(base.path()), std::vector<std::string>{"taken"});

    testsupport::TmpfsMount full(base.path() / "full", "16k");
    if (!full.Mounted()) GTEST_SKIP() << full.Reason();
    ASSERT_FALSE(ReplaceFile(base.path() / "full" / "out.csv", "earlier"));
    const auto noSpace = ReplaceFile(base.path() / "full" / "out.csv", std::string(64 * 1024, 'x'), Durability::Synced);
    ASSERT_TRUE(noSpace);
    EXPECT_NE(noSpace->text.find("No space left"), std::string::npos) << noSpace->text;
    EXPECT_EQ(base.Read("full/out.csv"), "earlier");
    EXPECT_EQ(entries(base.path() / "full"), std::vector<std::string>{"out.csv"});
}

}  // namespace
