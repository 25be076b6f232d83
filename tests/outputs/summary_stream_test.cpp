// A summary streamed through a temporary file is the summary written whole.
#include "outputs/summary_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "outputs/summary_file.h"
#include "support/scratch_folder.h"

namespace {

using instrument::DescribeInstrument;

using outputs::CsvRow;
using outputs::SummaryStream;
using testsupport::ScratchFolder;

std::vector<CsvRow> table(int rows) {
    std::vector<CsvRow> t{{"Time stamp", "Value, quoted"}};
    for (int r = 0; r < rows; ++r) t.push_back({"2021-03-15 10:00:" + std::to_string(r), " " + std::to_string(r)});
    return t;
}

std::size_t entries(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

// Blocks of 1 byte (every row spilled), a few rows, and more than the table.
TEST(SummaryStream, SameBytesWhetherHeldOrSpilled) {
    const auto rows = table(50);
    ScratchFolder whole;
    ASSERT_FALSE(outputs::StoreSummaryDataIn(whole.path(), 2021, 3, 15, DescribeInstrument(107), rows));
    const std::string name = "Processed Data/Direct/daily summary files/2021-03-15_VMET_Data_SN107.csv";
    for (const std::size_t block : {std::size_t{1}, std::size_t{100}, std::size_t{1} << 20}) {
        ScratchFolder base;
        base.Write(name, "an earlier summary of the same day");
        {
            SummaryStream stream(base.path(), DescribeInstrument(107), block);
            for (const auto& row : rows) stream.Add(row);
            ASSERT_FALSE(stream.Finish(2021, 3, 15)) << block;
        }
        EXPECT_EQ(base.Read(name), whole.Read(name)) << block;
        EXPECT_EQ(entries(base.path() / "Processed Data/Direct/daily summary files"), 1u) << "no temporary file left";
    }
}

// A temporary file that cannot be made fails at Finish, with the text the
// whole table's write gives; an unfinished stream leaves nothing behind.
TEST(SummaryStream, FailuresComeAtFinishAndNameTheSummary) {
    ScratchFolder whole;
    whole.Write("Processed Data/Direct", "a file where the folder should be");
    testing::internal::CaptureStdout();
    const auto expected = outputs::StoreSummaryDataIn(whole.path(), 2021, 3, 15, DescribeInstrument(107), table(3));
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(expected);

    ScratchFolder base;
    base.Write("Processed Data/Direct", "a file where the folder should be");
    SummaryStream stream(base.path(), DescribeInstrument(107), 1);
    for (const auto& row : table(3)) stream.Add(row);
    const auto failure = stream.Finish(2021, 3, 15);
    ASSERT_TRUE(failure);
    std::string expectedText = expected->text;
    expectedText.replace(expectedText.find(whole.path().string()), whole.path().string().size(), base.path().string());
    EXPECT_EQ(failure->text, expectedText);

    ScratchFolder abandoned;
    {
        SummaryStream stream2(abandoned.path(), DescribeInstrument(107), 1);
        for (const auto& row : table(3)) stream2.Add(row);
    }
    EXPECT_EQ(entries(abandoned.path() / "Processed Data/Direct/daily summary files"), 0u);
}

// A FIFO at the summary's name is written into on the spilled path as on the
// held one (ReplaceFile), never replaced by a regular file; without a reader
// neither path waits.
TEST(SummaryStream, AFifoAtTheSummaryNameIsWrittenIntoOnBothPaths) {
    const auto rows = table(50);
    ScratchFolder whole;
    ASSERT_FALSE(outputs::StoreSummaryDataIn(whole.path(), 2021, 3, 15, DescribeInstrument(107), rows));
    const std::string name = "Processed Data/Direct/daily summary files/2021-03-15_VMET_Data_SN107.csv";
    for (const std::size_t block : {std::size_t{1}, std::size_t{1} << 20}) {
        ScratchFolder base;
        const auto fifo = base.path() / name;
        std::filesystem::create_directories(fifo.parent_path());
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        {
            SummaryStream unread(base.path(), DescribeInstrument(107), block);
            for (const auto& row : rows) unread.Add(row);
            const auto failure = unread.Finish(2021, 3, 15);
            ASSERT_TRUE(failure) << block;
            EXPECT_NE(failure->text.find("a FIFO that no process reads"), std::string::npos) << failure->text;
        }
        // The table is smaller than a pipe holds: read after Finish.
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        {
            SummaryStream stream(base.path(), DescribeInstrument(107), block);
            for (const auto& row : rows) stream.Add(row);
            ASSERT_FALSE(stream.Finish(2021, 3, 15)) << block;
        }
        std::string text(1 << 16, '\0');
        const ssize_t got = ::read(reader, text.data(), text.size());
        ::close(reader);
        text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        EXPECT_EQ(text, whole.Read(name)) << block;
        EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(fifo))) << block;
        EXPECT_EQ(entries(fifo.parent_path()), 1u) << "no temporary file left";
    }
}

}  // namespace
