/*
 * Checks the search for files by wildcard pattern within one folder. FindFiles returns either the
 * sorted names or an error, and FindOtherEntries gives the matching entries that are not files.
 * The pattern applies to names only, so wildcards in the folder's path have no effect.
 */
#include "file_safety/folder_search.h"

#include <gtest/gtest.h>

#include "support/scratch_folder.h"

namespace {

using file_safety::FindFiles;

// Each name alone in a folder: FindFiles lists it exactly when the pattern
// matches the whole name.
TEST(FindFiles, MatchesWholeNamesWithShellWildcards) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // Matching is case-sensitive and covers the whole name: SN107.csv does not match SN1071.csv. A
    // star may stand for nothing, a question mark needs exactly one character, and a backslash
    // makes the star after it literal.
    const Case cases[] = {
        {"VMET_Calibration_SN*.json", "VMET_Calibration_SN107.json", true},
        {"VMET_Calibration_SN*.json", "VMET_Calibration_SN.json", true},
        {"VMET_Calibration_SN*.json", "vmet_calibration_SN107.json", false},
        {"VMET_Calibration_SN*.json", "VMET_Calibration_SN107.json.bak", false},
        {"*_VMET_Raw_Data_SN 95.csv", "2021-03-15_VMET_Raw_Data_SN 95.csv", true},
        {"*_VMET_Raw_Data_SN107.csv", "2021-03-15_VMET_Raw_Data_SN1071.csv", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"*a*b", "xaxxab", true},
        {"[a-c]x", "bx", true},
        {"[^a-c]x", "bx", false},
        {"\\*x", "*x", true},
        {"\\*x", "ax", false},
    };
    for (const auto& c : cases) {
        testsupport::ScratchFolder scratch;
        scratch.Write(c.name, "x");
        const auto r = FindFiles(scratch.path(), c.pattern);
        ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(r)) << c.pattern;
        EXPECT_EQ(std::get<std::vector<std::string>>(r),
                  c.match ? std::vector<std::string>{c.name} : std::vector<std::string>{})
            << c.pattern << " vs " << c.name;
    }
    testsupport::ScratchFolder scratch;
    // An unclosed bracket, a trailing backslash and an empty set are errors even in this empty
    // folder, so a bad pattern is not mistaken for "no match".
    for (const char* bad : {"[ab", "x\\", "[]"}) {
        EXPECT_TRUE(std::holds_alternative<records::Error>(FindFiles(scratch.path(), bad))) << bad;
    }
}

TEST(FindFiles, ListsMatchingNamesInByteOrderEvenWhenTheFolderPathHoldsWildcards) {
    testsupport::ScratchFolder scratch;
    const auto folder = scratch.path() / "odd [*?] folder";
    std::filesystem::create_directories(folder);
    for (const char* name : {"b_VMET_Raw_Data_SN107.csv", "a_VMET_Raw_Data_SN107.csv", "B_VMET_Raw_Data_SN107.csv",
                             "a_VMET_Raw_Data_SN108.csv", "notes.txt"}) {
        std::ofstream(folder / name) << "x";
    }
    std::filesystem::create_directories(folder / "c_VMET_Raw_Data_SN107.csv");  // a folder is no file

    const auto r = FindFiles(folder, "*_VMET_Raw_Data_SN107.csv");
    ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(r));
    // In byte order capitals come first: B is 66, a is 97.
    EXPECT_EQ(std::get<std::vector<std::string>>(r),
              (std::vector<std::string>{"B_VMET_Raw_Data_SN107.csv", "a_VMET_Raw_Data_SN107.csv",
                                        "b_VMET_Raw_Data_SN107.csv"}));
    EXPECT_TRUE(std::holds_alternative<records::Error>(FindFiles(folder, "[")));

    const auto others = file_safety::FindOtherEntries(folder, "*_VMET_Raw_Data_SN107.csv");
    // notes.txt is missing here because the pattern still applies; the matching regular files are
    // missing because FindFiles lists those.
    EXPECT_EQ(std::get<std::vector<std::string>>(others), std::vector<std::string>{"c_VMET_Raw_Data_SN107.csv"});
}

TEST(FindFiles, FolderThatCannotBeListedGivesTheSystemsReason) {
    testsupport::ScratchFolder scratch;
    const auto r = FindFiles(scratch.path() / "gone", "*.json");
    ASSERT_TRUE(std::holds_alternative<records::Error>(r));
    // The message has the form "open path: reason", so a missing folder differs from one without
    // matches, which gives an empty list.
    EXPECT_EQ(std::get<records::Error>(r).text, "open " + (scratch.path() / "gone").string() + ": No such file or directory");
}

}  // namespace
