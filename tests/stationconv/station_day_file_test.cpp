#include "stationconv/station_day_file.h"

#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/scratch_folder.h"

namespace {

using testsupport::RunProgram;
using testsupport::ScratchFolder;

const std::string kHeader =
    "Timestamp, Time zone (hr), Ambient temperature (C), Ambient pressure (kPa), Inside temperature (C), "
    "Humidity (%), V1 (mV), V2 (mV), V3 (mV), V4 (mV), V5 (mV), V6 (mV)\n";
const std::string kValues = "-7,20.5,83.2,25.1,12,1.1,2.2,3.3,4.4,5.5,6.6";

TEST(Calendar, LeapYearsAndDaysOfYear) {
    struct Case {
        int year, day_of_year, month, day;
    };
    const Case cases[] = {{2016, 60, 2, 29}, {2015, 60, 3, 1},    {2000, 60, 2, 29}, {2015, 1, 1, 1},
                          {2015, 365, 12, 31}, {2016, 366, 12, 31}, {2021, 32, 2, 1}, {2016, 59, 2, 28}};
    for (const auto& c : cases) {
        int month = 0, day = 0;
        stationconv::day_of_year_to_date(c.day_of_year, c.year, &month, &day);
        EXPECT_EQ(month, c.month) << c.year << " day " << c.day_of_year;
        EXPECT_EQ(day, c.day) << c.year << " day " << c.day_of_year;
    }
    EXPECT_EQ(stationconv::is_leap_year(1900), 0);
    EXPECT_EQ(stationconv::is_leap_year(2000), 1);
    EXPECT_EQ(stationconv::is_leap_year(2016), 1);
    EXPECT_EQ(stationconv::is_leap_year(2015), 0);
}

TEST(SplitField, KeepsEmptyFieldsAndTheLineTerminator) {
    char text[] = "a,,b\n";
    EXPECT_STREQ(stationconv::split_field(text, ","), "a");
    EXPECT_STREQ(stationconv::split_field(nullptr, ","), "");
    EXPECT_STREQ(stationconv::split_field(nullptr, ","), "b\n");
    EXPECT_EQ(stationconv::split_field(nullptr, ","), nullptr);
}

struct Conversion {
    ScratchFolder folder;
    testsupport::ProgramRun run;
    explicit Conversion(const std::string& input, int times = 1) {
        folder.Write("export.csv", input);
        for (int i = 0; i < times; ++i) run = RunProgram(STATIONCONV_PROGRAM, {"export.csv"}, folder.path());
    }
    std::string File(const char* date) const { return folder.Read(std::string(date) + "_VMET_Raw_Data_SN107.csv"); }
    std::size_t FileCount() const {
        std::size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(folder.path())) n += e.path().filename() != "export.csv";
        return n;
    }
};

TEST(Convert, WritesOneFilePerDateWithTimestampAndValues) {
    Conversion c("sec,year,doy,hhmm,values...\n"
                 "7,2016,60,5," + kValues + "\n"
                 "8,2016,60,2400," + kValues + ",extra,fields\n"
                 "9,2015,60,1230," + kValues + "\n");
    EXPECT_EQ(c.run.output, "Processing export.csv . . .\n");
    EXPECT_EQ(c.run.exit_status, 0);
    // The eleventh value was the last field: its line feed is carried, followed by the row's own.
    EXPECT_EQ(c.File("2016-02-29"), kHeader + "2016-02-29 00:05:07," + kValues + "\n\n" +
                                        "2016-02-29 24:00:08," + kValues + "\n");
    EXPECT_EQ(c.File("2015-03-01"), kHeader + "2015-03-01 12:30:09," + kValues + "\n\n");
    EXPECT_EQ(c.FileCount(), 2u);
}

TEST(Convert, ReturningToADateAppendsAndSecondRunDoublesTheFiles) {
    const std::string input = "1,2021,100,1000,a,b,c,d,e,f,g,h,i,j,k,l\n"
                              "2,2021,101,1000,a,b,c,d,e,f,g,h,i,j,k,l\n"
                              "3,2021,100,1001,a,,c,d,e,f,g,h,i,j,k,l\n";
    Conversion c(input, 2);
    const std::string once = kHeader + "2021-04-10 10:00:01,a,b,c,d,e,f,g,h,i,j,k\n" + kHeader +
                             "2021-04-10 10:01:03,a,,c,d,e,f,g,h,i,j,k\n";
    EXPECT_EQ(c.File("2021-04-10"), once + once);
    EXPECT_EQ(c.File("2021-04-11"), kHeader + "2021-04-11 10:00:02,a,b,c,d,e,f,g,h,i,j,k\n" + kHeader +
                                        "2021-04-11 10:00:02,a,b,c,d,e,f,g,h,i,j,k\n");
}

TEST(Convert, SameDayOfYearInAnotherYearStartsAnotherFile) {
    Conversion c("1,2020,1,0,a,b,c,d,e,f,g,h,i,j,k,l\n1,2021,1,0,a,b,c,d,e,f,g,h,i,j,k,l\n");
    EXPECT_EQ(c.File("2020-01-01"), kHeader + "2020-01-01 00:00:01,a,b,c,d,e,f,g,h,i,j,k\n");
    EXPECT_EQ(c.File("2021-01-01"), kHeader + "2021-01-01 00:00:01,a,b,c,d,e,f,g,h,i,j,k\n");
}

TEST(Convert, SkipsLinesOutsideTheCalendar) {
    Conversion c("\n"
                 "# comment\n"
                 "1,1900,10,0," + kValues + "\n"
                 "1,2021,0,0," + kValues + "\n"
                 "1,2021,367,0," + kValues + "\n"
                 "1,2021,366,0," + kValues + "\n"  // no day 366 in 2021
                 "1,2020,366,0,a,b,c,d,e,f,g,h,i,j,k,l\r\n");
    EXPECT_EQ(c.FileCount(), 1u);
    EXPECT_EQ(c.File("2020-12-31"), kHeader + "2020-12-31 00:00:01,a,b,c,d,e,f,g,h,i,j,k\n");
}

TEST(Convert, ShortLinesKeepTwelveColumnsWithEmptyValues) {
    Conversion c("1,2021,5,930,a,b,c\r\n2,2021,5,931\n");
    EXPECT_EQ(c.File("2021-01-05"), kHeader + "2021-01-05 09:30:01,a,b,c,,,,,,,,\n" + "2021-01-05 09:31:02,,,,,,,,,,,\n");
}

TEST(Convert, MessagesAndExitStatus) {
    ScratchFolder folder;
    const auto none = RunProgram(STATIONCONV_PROGRAM, {}, folder.path());
    EXPECT_EQ(none.output, "Error: Invalid parameter count specified at command line.\n");
    EXPECT_EQ(none.exit_status, 0);
    const auto two = RunProgram(STATIONCONV_PROGRAM, {"a", "b"}, folder.path());
    EXPECT_EQ(two.output, "Error: Invalid parameter count specified at command line.\n");
    const auto missing = RunProgram(STATIONCONV_PROGRAM, {"missing.csv"}, folder.path());
    EXPECT_EQ(missing.output, "Processing missing.csv . . .\nError: Unable to open input file.\n");
    EXPECT_EQ(missing.exit_status, 0);
}

TEST(Convert, AnOutputFileThatCannotBeOpenedIsReportedOnceAndOtherDatesGoOn) {
    ScratchFolder folder;
    folder.Write("export.csv", "1,2021,1,0,a,b,c,d,e,f,g,h,i,j,k\n2,2021,1,1,a,b,c,d,e,f,g,h,i,j,k\n"
                               "3,2021,2,0,a,b,c,d,e,f,g,h,i,j,k\n");
    std::filesystem::create_directories(folder.path() / "2021-01-01_VMET_Raw_Data_SN107.csv");  // blocks the file
    const auto run = RunProgram(STATIONCONV_PROGRAM, {"export.csv"}, folder.path());
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output.find("Error: Unable to open output file 2021-01-01_VMET_Raw_Data_SN107.csv"),
              std::string("Processing export.csv . . .\n").size())
        << run.output;
    EXPECT_EQ(run.output.find("Error", run.output.find("Error") + 1), std::string::npos) << "reported once";
    EXPECT_EQ(folder.Read("2021-01-02_VMET_Raw_Data_SN107.csv"), kHeader + "2021-01-02 00:00:03,a,b,c,d,e,f,g,h,i,j,k\n\n");
}

}  // namespace
