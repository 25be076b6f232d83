/*
 * Writes small tables as daily summary files and reads them back, to pin the folder of each kind,
 * the name made of date and serial, and the replacement of an earlier file. As with the spectra, a
 * result that tests false means the file was stored.
 */
#include "outputs/summary_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "outputs/summary_table.h"
#include "support/scratch_folder.h"

namespace {

using instrument::DescribeInstrument;

using outputs::StoreSummaryDataIn;
using testsupport::ScratchFolder;

TEST(SummaryFile, NamedByDateAndSerialInTheFolderOfTheKind) {
    ScratchFolder base;
    const std::vector<outputs::CsvRow> table{{"Time stamp", "x"}, {"2021-03-15 10:00:00", "1.00"}};
    ASSERT_FALSE(StoreSummaryDataIn(base.path(), 2021, 3, 15, DescribeInstrument(107), table));
    ASSERT_FALSE(StoreSummaryDataIn(base.path(), 2021, 3, 15, DescribeInstrument(1021), table));
    EXPECT_EQ(base.Read("Processed Data/Direct/daily summary files/2021-03-15_VMET_Data_SN107.csv"),
              "Time stamp,x\n2021-03-15 10:00:00,1.00\n");
    EXPECT_TRUE(std::filesystem::exists(base.path() / "Processed Data/Global/daily summary files/2021-03-15_VMET_Data_SN1021.csv"));
}

TEST(SummaryFile, AHeaderOnlyTableIsDatedYear0AndASecondWriteReplaces) {
    ScratchFolder base;
    const auto header = outputs::SummaryHeader(DescribeInstrument(107));
    // The first table holds the header twice, so the second write is shorter and must leave
    // nothing of it. In the name the year is not padded while month and day have two digits, hence
    // 0-00-00.
    ASSERT_FALSE(StoreSummaryDataIn(base.path(), 0, 0, 0, DescribeInstrument(107), {header, header}));
    ASSERT_FALSE(StoreSummaryDataIn(base.path(), 0, 0, 0, DescribeInstrument(107), {header}));
    const auto folder = base.path() / "Processed Data/Direct/daily summary files";
    EXPECT_EQ(base.Read("Processed Data/Direct/daily summary files/0-00-00_VMET_Data_SN107.csv"),
              outputs::CsvText({header}));
    // Only the summary itself: no temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

TEST(SummaryFile, AFileThatCannotBeCreatedIsReturned) {
    ScratchFolder base;
    // A regular file in place of the kind's folder, so that the summary folder below it cannot be
    // made.
    base.Write("Processed Data/Direct", "a file where the folder should be");
    testing::internal::CaptureStdout();
    const auto error = StoreSummaryDataIn(base.path(), 2021, 3, 15, DescribeInstrument(107), {{"a"}});
    // Unlike a failed spectrum, a failed summary prints nothing; the returned error is the only
    // report.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_TRUE(error);
    EXPECT_NE(error->text.find("2021-03-15_VMET_Data_SN107.csv"), std::string::npos) << error->text;
}

}  // namespace
