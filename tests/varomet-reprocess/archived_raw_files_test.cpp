// The archived versions of a raw file merged into the rows to reprocess.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archived_raw_files.h"
#include "support/scratch_folder.h"

using reprocess::MergedRawFile;
using reprocess::MergeVersions;

TEST(MergeVersions, RowsOnceInTimeOrderConflictsLeftOutAndNamed) {
    // The older version (.1) holds 9:00 and 10:00; the latest repeats 10:00
    // with CR LF line ends, adds 9:30 and writes 11:00 differently from .2.
    const std::vector<reprocess::RawVersion> versions{
        {"x.1.csv", "old header\n2021-06-15 10:00:00,-10,1\n2021-06-15 9:00:00,-10,1\n"},
        {"x.2.csv", "old header\n2021-06-15 11:00:00,-10,2\n"},
        {"x.csv", "header\r\n2021-06-15 10:00:00,-10,1\r\n2021-06-15 9:30:00,-10,1\r\n2021-06-15 11:00:00,-10,3\r\n"},
    };
    auto merged = MergeVersions("x.csv", versions);
    ASSERT_TRUE(std::holds_alternative<MergedRawFile>(merged)) << std::get<records::Error>(merged).text;
    const auto& m = std::get<MergedRawFile>(merged);
    EXPECT_EQ(m.header, "header");
    EXPECT_EQ(m.rows, (std::vector<std::string>{"2021-06-15 9:00:00,-10,1", "2021-06-15 9:30:00,-10,1",
                                                "2021-06-15 10:00:00,-10,1"}));
    EXPECT_EQ(m.repeated, 1u);
    ASSERT_EQ(m.conflicts.size(), 1u);
    EXPECT_EQ(m.conflicts[0].timestamp, "2021-06-15 11:00:00");
    EXPECT_EQ(m.conflicts[0].versions, (std::vector<std::string>{"x.2.csv", "x.csv"}));
    EXPECT_EQ(m.last.Hour(), 10);  // the conflicting 11:00 row no longer dates the file
}

TEST(MergeVersions, ARowWithoutTimestampFailsNamingVersionAndLine) {
    auto merged = MergeVersions("x.csv", {{"x.1.csv", "header\n2021-06-15 10:00:00,1\n"}, {"x.csv", "header\n\nnoon,1\n"}});
    ASSERT_TRUE(std::holds_alternative<records::Error>(merged));
    EXPECT_EQ(std::get<records::Error>(merged).text.rfind("x.csv: line 3: ", 0), 0u) << std::get<records::Error>(merged).text;
}

TEST(FindRawFileVersions, NumberedVersionsOldestFirstThenThePlainName) {
    testsupport::ScratchFolder folder;
    for (const char* name : {"d_VMET_Raw_Data_SN120.csv", "d_VMET_Raw_Data_SN120.10.csv", "d_VMET_Raw_Data_SN120.2.csv",
                             "e_VMET_Raw_Data_SN120.1.csv", "d_VMET_Raw_Data_SN121.csv", "d_VMET_Raw_Data_SN120.x.csv"})
        folder.Write(name, "h\n");
    auto found = reprocess::FindRawFileVersions(folder.path(), "*_VMET_Raw_Data_SN120.csv");
    ASSERT_TRUE(std::holds_alternative<std::vector<reprocess::RawFileVersions>>(found));
    const auto& v = std::get<std::vector<reprocess::RawFileVersions>>(found);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].name, "d_VMET_Raw_Data_SN120.csv");
    ASSERT_EQ(v[0].files.size(), 3u);
    EXPECT_EQ(v[0].files[0].filename(), "d_VMET_Raw_Data_SN120.2.csv");  // numbers, not names, order the versions
    EXPECT_EQ(v[0].files[1].filename(), "d_VMET_Raw_Data_SN120.10.csv");
    EXPECT_EQ(v[0].files[2].filename(), "d_VMET_Raw_Data_SN120.csv");
    EXPECT_EQ(v[1].name, "e_VMET_Raw_Data_SN120.csv");  // a numbered version without its plain name
    EXPECT_EQ(v[1].files.size(), 1u);
}

// A raw file quillon put back as unread-<k>-<name> is a version of <name>,
// older than the file that took its name.
TEST(FindRawFileVersions, UnreadCopiesAreOlderVersionsOfTheirName) {
    testsupport::ScratchFolder folder;
    for (const char* name : {"d_VMET_Raw_Data_SN120.csv", "unread-1-d_VMET_Raw_Data_SN120.csv",
                             "unread-2-d_VMET_Raw_Data_SN120.1.csv", "unread-2-d_VMET_Raw_Data_SN120.csv",
                             "d_VMET_Raw_Data_SN120.1.csv", "unread-x-d_VMET_Raw_Data_SN120.csv"})
        folder.Write(name, "h\n");
    auto found = reprocess::FindRawFileVersions(folder.path(), "*_VMET_Raw_Data_SN120.csv");
    ASSERT_TRUE(std::holds_alternative<std::vector<reprocess::RawFileVersions>>(found));
    const auto& v = std::get<std::vector<reprocess::RawFileVersions>>(found);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].name, "d_VMET_Raw_Data_SN120.csv");
    std::vector<std::string> names;
    for (const auto& f : v[0].files) names.push_back(f.filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"unread-1-d_VMET_Raw_Data_SN120.csv", "unread-2-d_VMET_Raw_Data_SN120.1.csv",
                                               "unread-2-d_VMET_Raw_Data_SN120.csv", "d_VMET_Raw_Data_SN120.1.csv",
                                               "d_VMET_Raw_Data_SN120.csv"}));
    EXPECT_EQ(v[1].name, "unread-x-d_VMET_Raw_Data_SN120.csv");  // not quillon's name: a file of its own
}
