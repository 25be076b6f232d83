#include "generalQLNfunction/archive.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/scratch_folder.h"

namespace {

using generalQLNfunction::ArchiveFileIn;
using testsupport::ScratchFolder;

const char* const kName = "2021-03-15_VMET_Raw_Data_SN107.csv";

std::size_t entries(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

TEST(Archive, MovesTheRawFileAndReplacesAnEarlierArchivedCopy) {
    ScratchFolder base;
    base.Write(std::string("archive/") + kName, "old copy");
    const std::string content = "header\n" + std::string(200000, 'x') + "\n";  // more than one copy buffer
    base.Write(kName, content);
    ASSERT_FALSE(ArchiveFileIn(base.path(), kName));
    EXPECT_FALSE(std::filesystem::exists(base.path() / kName));
    EXPECT_EQ(base.Read(std::string("archive/") + kName), content);
    EXPECT_EQ(entries(base.path() / "archive"), 1u);
}

TEST(Archive, CreatesTheArchiveFolder) {
    ScratchFolder base;
    base.Write(kName, "header\n");
    ASSERT_FALSE(ArchiveFileIn(base.path(), kName));
    EXPECT_EQ(base.Read(std::string("archive/") + kName), "header\n");
}

TEST(Archive, AMissingRawFileIsAFailureAndLeavesNothingInTheArchive) {
    ScratchFolder base;
    const auto error = ArchiveFileIn(base.path(), kName);
    ASSERT_TRUE(error);
    EXPECT_NE(error->text.find(kName), std::string::npos) << error->text;
    EXPECT_EQ(entries(base.path() / "archive"), 0u);
}

TEST(Archive, ACopyThatCannotBeMadeLeavesTheRawFileInPlace) {
    ScratchFolder base;
    base.Write(kName, "header\n");
    base.Write("archive", "a file where the folder should be");
    const auto error = ArchiveFileIn(base.path(), kName);
    ASSERT_TRUE(error);
    EXPECT_EQ(base.Read(kName), "header\n");
}

TEST(Archive, AnArchivedNameTakenByAFolderLeavesTheRawFileAndNoPartialCopy) {
    ScratchFolder base;
    base.Write(kName, "header\n");
    std::filesystem::create_directories(base.path() / "archive" / kName / "inside");
    ASSERT_TRUE(ArchiveFileIn(base.path(), kName));
    EXPECT_EQ(base.Read(kName), "header\n");
    EXPECT_FALSE(std::filesystem::exists(base.path() / "archive" / (std::string(kName) + ".tmp")));
}

}  // namespace
