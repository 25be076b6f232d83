// The scratch folders a killed run left: only this program's own are
// removed, and a link in or at them is never followed.
#include <gtest/gtest.h>

#include <filesystem>

#include "scratch_folders.h"
#include "support/scratch_folder.h"

namespace fs = std::filesystem;

TEST(RemoveLeftoverScratch, RemovesOnlyItsOwnFoldersAndFollowsNoLink) {
    testsupport::ScratchFolder folder;
    const fs::path out = folder.path() / "out";
    folder.Write("elsewhere/keep.csv", "kept\n");
    folder.Write("out/.varomet-reprocess-scratch-a1b2c3/00000/x.csv", "scratch\n");
    fs::create_directory_symlink(folder.path() / "elsewhere", out / ".varomet-reprocess-scratch-a1b2c3" / "link");
    folder.Write("out/.scratch/00000.log", "an earlier version's\n");
    fs::create_directory_symlink(folder.path() / "elsewhere", out / ".varomet-reprocess-scratch-zzzzzz");
    folder.Write("out/.varomet-reprocess-scratch-short/keep.csv", "not a scratch name\n");

    EXPECT_FALSE(reprocess::RemoveLeftoverScratch(out).has_value());
    EXPECT_FALSE(fs::exists(out / ".varomet-reprocess-scratch-a1b2c3"));
    EXPECT_FALSE(fs::exists(out / ".scratch"));
    EXPECT_TRUE(fs::is_symlink(out / ".varomet-reprocess-scratch-zzzzzz"));  // a link is no scratch folder
    EXPECT_TRUE(fs::exists(out / ".varomet-reprocess-scratch-short" / "keep.csv"));
    EXPECT_EQ(folder.Read("elsewhere/keep.csv"), "kept\n");
}
