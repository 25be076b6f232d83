// The raw files varomet-langley reads: special files and oversized files are
// refused at once in one line naming the file, never waited on or read.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "raw_file_input.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(LangleyRawFile, SpecialAndOversizedFilesAreRefusedNamingTheFile) {
    testsupport::ScratchFolder scratch;
    const auto good = scratch.Write(
        "good.csv",
        "Timestamp, Time zone (hr), Ambient temperature (C), Ambient pressure (kPa), Inside temperature (C), "
        "Humidity (%), V1 (mV), V2 (mV), V3 (mV), V4 (mV), V5 (mV), V6 (mV)\n"
        "2021-06-15 12:00:00, -7, 20, 84.5, 25, 30, 600, 1200, 1700, 1800, 1800, 1200\n");
    const auto rows = langley::ReadRawFile(good);
    ASSERT_FALSE(rows.error) << rows.error->text;
    EXPECT_EQ(rows.rows.size(), 1u);
    const auto bad = scratch.Write("bad.csv", "Timestamp\nnot a row, at all\n");
    const auto badRows = langley::ReadRawFile(bad);
    ASSERT_TRUE(badRows.error);
    EXPECT_NE(badRows.error->text.find(bad.string()), std::string::npos) << badRows.error->text;
    EXPECT_EQ(badRows.error->text.find("/proc/self/fd"), std::string::npos) << badRows.error->text;

    const auto fifo = scratch.path() / "fifo.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto zero = scratch.path() / "zero.csv";
    fs::create_symlink("/dev/zero", zero);
    const auto large = scratch.path() / "large.csv";
    scratch.Write("large.csv", "");
    fs::resize_file(large, langley::kMaxRawFileBytes + 1);  // sparse: no disk taken
    struct Case {
        fs::path path;
        const char* expected;
    } const cases[] = {{fifo, "a FIFO"}, {zero, "a character device"}, {large, "more than"}};
    for (const auto& c : cases) {
        const auto read = langley::ReadRawFile(c.path);
        ASSERT_TRUE(read.error) << c.path;
        EXPECT_NE(read.error->text.find(c.path.string()), std::string::npos) << read.error->text;
        EXPECT_NE(read.error->text.find(c.expected), std::string::npos) << read.error->text;
        EXPECT_TRUE(read.rows.empty());
    }
}

}  // namespace
