// The files a day's products are written through: a product is published
// only from the temporary file this program made, and the next run removes
// the temporary files a killed run left, nothing else.
#include "assembly/product_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(ProductFiles, AStaleTemporaryFileIsRemovedAndNothingElse) {
    testsupport::ScratchFolder folder;
    for (const char* name : {"2021-06-15_VMET_SN120.nc.a1B2c3D4.tmp", "2021-06-15_VMET_SN120.csv.a1B2c3D4.tmp",
                             ".2021-06-15_VMET_SN120.inputs.a1B2c3D4.tmp", "2021-06-15_VMET_SN120.nc.part"})
        folder.Write(name, "left by a killed run");
    const char* kept[] = {"2021-06-15_VMET_SN120.nc", "2021-06-15_VMET_SN120_screened.csv",
                          "2021-06-15_VMET_SN120.nc.abc.tmp", "notes.tmp"};
    for (const char* name : kept) folder.Write(name, "a product or someone else's");
    EXPECT_EQ(assembly::RemoveStaleTemporaryFiles(folder.path()), 4u);
    std::size_t left = 0;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        ++left;
        EXPECT_NE(std::find(std::begin(kept), std::end(kept), entry.path().filename().string()), std::end(kept))
            << entry.path();
    }
    EXPECT_EQ(left, std::size(kept));
}

TEST(ProductFiles, ATemporaryFileReplacedWhileItWasWrittenIsNotPublished) {
    testsupport::ScratchFolder folder;
    const fs::path target = folder.path() / "2021-06-15_VMET_SN120.nc";
    auto made = assembly::TemporaryBeside(target);
    ASSERT_TRUE(std::holds_alternative<file_safety::TemporaryFile>(made));
    auto& temp = std::get<file_safety::TemporaryFile>(made);
    ASSERT_FALSE(temp.Write("the day"));
    // Someone who may write into the folder puts another file at its name.
    fs::remove(temp.path());
    folder.Write(temp.path().filename().string(), "planted");
    const auto failed = assembly::Publish(temp, target);
    ASSERT_TRUE(failed);
    EXPECT_NE(failed->text.find("was removed or replaced while it was written"), std::string::npos) << failed->text;
    EXPECT_FALSE(fs::exists(target));

    auto again = assembly::TemporaryBeside(target);
    auto& good = std::get<file_safety::TemporaryFile>(again);
    ASSERT_FALSE(good.Write("the day"));
    ASSERT_FALSE(assembly::Publish(good, target));
    EXPECT_TRUE(fs::is_regular_file(target));
}

}  // namespace
