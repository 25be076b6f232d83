// Two raw files of one day give one summary of both: the rows of the earlier
// summary that the new one lacks stay, in time order; a rerun over the same
// raw file writes what it wrote before.
#include "outputs/summary_merge.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "outputs/summary_stream.h"
#include "support/scratch_folder.h"

namespace {

constexpr std::string_view kHeader = "Time stamp,Value\n";

// Ends each row with a line feed, as the CSV writer does; without rows the text is the header line
// alone.
std::string summary(std::initializer_list<std::string_view> rows, std::string_view header = kHeader) {
    std::string text(header);
    for (auto row : rows) text.append(row).push_back('\n');
    return text;
}

TEST(MergeEarlierSummary, KeepsTheEarlierRowsTheNewSummaryLacksInTimeOrder) {
    struct Case {
        const char* what;
        std::string earlier, latest;
        std::optional<std::string> merged;  // nothing: latest is written as it is
    };
    // The year case needs numbers because as text 999 sorts after 2021. In the rerun each earlier
    // time stamp is also in the new summary, so nothing is kept and the new text stands unsorted,
    // 12:00 before 09:00. Rows are sorted only when a merged text is made, and then y stays before
    // z at their equal stamp. A different header line means another layout, whose rows are not
    // carried over.
    const Case cases[] = {
        {"two parts of a day", summary({"2021-06-15 09:00:00,a", "2021-06-15 12:00:00,b"}),
         summary({"2021-06-15 10:00:00,c", "2021-06-15 15:00:00,d"}),
         summary({"2021-06-15 09:00:00,a", "2021-06-15 10:00:00,c", "2021-06-15 12:00:00,b",
                  "2021-06-15 15:00:00,d"})},
        {"a row of both: the new one wins", summary({"2021-06-15 09:00:00,old", "2021-06-15 12:00:00,old"}),
         summary({"2021-06-15 12:00:00,new"}), summary({"2021-06-15 09:00:00,old", "2021-06-15 12:00:00,new"})},
        {"new rows out of order are ordered, equal stamps keep file order", summary({"2021-06-15 11:00:00,a"}),
         summary({"2021-06-15 13:00:00,x", "2021-06-15 10:00:00,y", "2021-06-15 10:00:00,z"}),
         summary({"2021-06-15 10:00:00,y", "2021-06-15 10:00:00,z", "2021-06-15 11:00:00,a",
                  "2021-06-15 13:00:00,x"})},
        {"years order by number, not by text", summary({"999-12-31 23:00:00,a"}), summary({"2021-01-01 00:00:00,b"}),
         summary({"999-12-31 23:00:00,a", "2021-01-01 00:00:00,b"})},
        {"a rerun over the same raw file", summary({"2021-06-15 12:00:00,old", "2021-06-15 09:00:00,old"}),
         summary({"2021-06-15 12:00:00,new", "2021-06-15 09:00:00,new"}), std::nullopt},
        {"another layout is replaced", summary({"2021-06-15 09:00:00,a"}, "Time stamp,Other\n"),
         summary({"2021-06-15 10:00:00,b"}), std::nullopt},
        {"a header-only new summary keeps nothing of an earlier one", summary({}), summary({}), std::nullopt},
    };
    for (const auto& c : cases) {
        auto merged = outputs::MergeEarlierSummary(c.earlier, c.latest, "day.csv");
        // The result holds either an optional text or an Error. Checking first matters because
        // std::get throws on the wrong alternative.
        ASSERT_TRUE(std::holds_alternative<std::optional<std::string>>(merged)) << c.what;
        EXPECT_EQ(std::get<std::optional<std::string>>(merged), c.merged) << c.what;
    }
}

TEST(MergeEarlierSummary, AnEarlierRowWithoutTimeStampFailsNamingItsLine) {
    // Four ways to lack a time stamp: an empty line, a month of one digit, no date at all, and a T
    // where the blank belongs.
    for (const char* row : {"", "2021-6-15 09:00:00,a", "yesterday,a", "2021-06-15T09:00:00,a"}) {
        const std::string earlier = summary({"2021-06-15 08:00:00,a", row});
        auto merged = outputs::MergeEarlierSummary(earlier, summary({"2021-06-15 10:00:00,b"}), "day.csv");
        ASSERT_TRUE(std::holds_alternative<records::Error>(merged)) << row;
        // rfind with position 0 looks only at the start of the text, so this checks that the
        // message begins with the file name and line.
        EXPECT_EQ(std::get<records::Error>(merged).text.rfind("day.csv: line 3: ", 0), 0u)
            << std::get<records::Error>(merged).text;
    }
}

// The stream merges on both of its paths: the table held whole and the table
// spilled through a temporary file, which does not stay behind.
TEST(MergeEarlierSummary, TheSummaryStreamMergesHeldAndSpilledTables) {
    const std::string name = "Processed Data/Direct/daily summary files/2021-06-15_VMET_Data_SN107.csv";
    const std::string expected = summary({"2021-06-15 09:00:00,a", "2021-06-15 10:00:00,c", "2021-06-15 12:00:00,b"});
    // With a block of 1 byte the rows go through the temporary file; with kBlockBytes this small
    // table stays in memory. Both must give the same bytes.
    for (const std::size_t block : {std::size_t{1}, outputs::SummaryStream::kBlockBytes}) {
        testsupport::ScratchFolder base;
        // The earlier summary lies under the very name that Finish writes to, which is where the
        // stream finds the rows to keep.
        base.Write(name, summary({"2021-06-15 09:00:00,a", "2021-06-15 12:00:00,b"}));
        {
            // The inner block destroys the stream before the folder is read and its entries are
            // counted.
            outputs::SummaryStream stream(base.path(), instrument::DescribeInstrument(107), block);
            // The header goes in through Add as the first row, ahead of the data; it has to equal
            // the earlier header for the merge to keep rows.
            for (const auto& row : std::vector<outputs::CsvRow>{{"Time stamp", "Value"}, {"2021-06-15 10:00:00", "c"}})
                stream.Add(row);
            // The date comes only now, so the summary's name is not known while rows are being
            // added.
            ASSERT_FALSE(stream.Finish(2021, 6, 15)) << block;
        }
        EXPECT_EQ(base.Read(name), expected) << block;
        const auto folder = (base.path() / name).parent_path();
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1)
            << "no temporary file left, block " << block;
    }
}

}  // namespace
