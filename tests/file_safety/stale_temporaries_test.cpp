/*
 * Checks the clean-up of temporary files left in an output folder, first the rule for names and
 * then the removal itself. A name matches in one of two shapes: an output name followed by a tag
 * of eight letters or digits and ".tmp", or a hidden ".VMET_Data_SN<digits>" name with two numbers
 * joined by a hyphen. Removal asks for more than the name, since the entry must also be a regular
 * file.
 */
#include "file_safety/stale_temporaries.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/scratch_folder.h"

namespace {

using testsupport::ScratchFolder;

TEST(StaleTemporaries, OnlyQuillonsOwnNamesMatch) {
    // Most rejected names differ from an accepted one in a single respect, so a failure points at
    // the part of the rule that slipped.
    const struct { const char* name; bool ours; } cases[] = {
        {"2021-06-15_07-12-00_VMET_Spectrum_SN120.csv.aZ3k9QxL.tmp", true},
        {"2021-06-15_VMET_Data_SN1012.csv.00000000.tmp", true},
        {"2021-06-15_VMET_Raw_Data_SN 95.csv.abcdefgh.tmp", true},
        {"2021-06-15_VMET_Spectra_SN120.nc.Qw3rTy7u.tmp", true},
        {".VMET_Data_SN120.4711-3141592653.tmp", true},
        {"2021-06-15_VMET_Data_SN120.csv", false},             // a result
        {"2021-06-15_VMET_Data_SN120.csv.tmp", false},         // no tag
        {"2021-06-15_VMET_Data_SN120.csv.abc-defg.tmp", false},  // not letters and digits
        {"2021-06-15_VMET_Data_SN120.csv.abcdefghi.tmp", false},  // nine
        {"notes.csv.abcdefgh.tmp", false},                     // not an output of quillon
        {".VMET_Data_SN120.4711.tmp", false},
        {".VMET_Data_SNx.1-2.tmp", false},
    };
    for (const auto& c : cases) EXPECT_EQ(file_safety::IsQuillonTemporaryName(c.name), c.ours) << c.name;
}

// Regular files of the names go; a link of such a name, and its target, stay.
TEST(StaleTemporaries, RemovesRegularFilesOnly) {
    ScratchFolder base;
    base.Write("day/.VMET_Data_SN120.4711-1.tmp", std::string(1000, 'x'));
    base.Write("day/2021-06-15_VMET_Data_SN120.csv.abcdefgh.tmp", "half");
    base.Write("day/2021-06-15_VMET_Data_SN120.csv", "result");
    base.Write("victim", "keep");
    // The tag has eight letters, so the name matches; what keeps this entry is that it is a link.
    std::filesystem::create_symlink(base.path() / "victim", base.path() / "day/2021-06-15_VMET_Data_SN120.csv.zzzzzzzz.tmp");
    // Two go: the hidden file and the one tagged "abcdefgh". The result has no temporary name.
    EXPECT_EQ(file_safety::RemoveStaleTemporaries(base.path() / "day"), 2u);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(base.path() / "day")) left.push_back(e.path().filename());
    // A directory iterator gives entries in no fixed order, so they are sorted before comparing.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"2021-06-15_VMET_Data_SN120.csv",
                                              "2021-06-15_VMET_Data_SN120.csv.zzzzzzzz.tmp"}));
    EXPECT_EQ(base.Read("victim"), "keep");
    // A folder that does not exist counts as nothing removed and raises no exception.
    EXPECT_EQ(file_safety::RemoveStaleTemporaries(base.path() / "missing"), 0u);
}

}  // namespace
