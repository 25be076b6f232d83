// Reading the command-mode record text.
#include <gtest/gtest.h>

#include "command_mode/record_input.h"

namespace {

using command_mode::GetRawData;

// Passes the mode and the record as two separate arguments. The row is filled in place, so a test
// can still look at what was read before a failure.
command_mode::RecordPaths get(const std::string& mode, const std::string& record, records::RawData& row) {
    const std::vector<std::string> args = {mode, record};
    return GetRawData(args, row);
}

TEST(CommandRecord, DirectLayout) {
    records::RawData row;
    // The direct order after the timestamp is time zone, pressure, outside temperature, inside
    // temperature, ambient humidity, six channels and the two paths. It carries no inside
    // humidity, which therefore stays 0.
    const auto paths = get("d", "2021-03-15 10:05:07.9,1,84.5,21,23,40,100,200,300,400,500,600,out.csv,cal.json", row);
    ASSERT_FALSE(paths.error) << paths.error->text;
    EXPECT_EQ(paths.output_file, "out.csv");
    EXPECT_EQ(paths.calibration_file, "cal.json");
    EXPECT_EQ(row.Timestamps, records::DateTime::FromFields(2021, 3, 15, 10, 5, 7));  // whole seconds only
    EXPECT_EQ(row.Timezone, 1);
    EXPECT_EQ(row.Pressure, 84.5);
    EXPECT_EQ(row.External_Temperature, 21);
    EXPECT_EQ(row.Internal_Temperature, 23);
    EXPECT_EQ(row.External_Humidity, 40);
    EXPECT_EQ(row.Internal_Humidity, 0);
    EXPECT_EQ(row.Channel_Voltage, (std::vector<double>{100, 200, 300, 400, 500, 600}));
}

TEST(CommandRecord, GlobalLayoutForAnyOtherMode) {
    // The upper-case "D" and the empty mode read as global too, so the choice of the direct layout
    // is case-sensitive.
    for (const std::string mode : {"g", "x", "D", ""}) {
        records::RawData row;
        // Here the outside temperature comes before the pressure and the ambient humidity before
        // the inside temperature, the reverse of what a reader of the direct layout expects. Extra
        // spaces before a number are skipped, an output path of "-1" is kept as text, and what
        // follows the comma after the calibration path is ignored.
        const auto paths =
            get(mode, "2021-03-15   9:05:07,-3, 21, 84.5,40,23,12,1,2,3,4,5,6,7,8,9,-1,/tmp/c.json,extra more", row);
        ASSERT_FALSE(paths.error) << paths.error->text;
        EXPECT_EQ(paths.output_file, "-1");
        EXPECT_EQ(paths.calibration_file, "/tmp/c.json");
        EXPECT_EQ(row.Timestamps, records::DateTime::FromFields(2021, 3, 15, 9, 5, 7));
        EXPECT_EQ(row.Timezone, -3);
        EXPECT_EQ(row.External_Temperature, 21);
        EXPECT_EQ(row.Pressure, 84.5);
        EXPECT_EQ(row.External_Humidity, 40);
        EXPECT_EQ(row.Internal_Temperature, 23);
        EXPECT_EQ(row.Internal_Humidity, 12);
        EXPECT_EQ(row.Channel_Voltage, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    }
}

TEST(CommandRecord, MatchingStopsAtTheFirstMismatchLeavingZeros) {
    records::RawData row;
    const auto paths = get("d", "2021-03-15 10:05:07,1,84.5,21,x,40,100,200,300,400,500,600,out.csv,cal.json", row);
    ASSERT_TRUE(paths.error);
    // The timestamp counts as six items, year to second, so the time zone is item 7, the pressure
    // 8, the outside temperature 9 and the inside temperature 10.
    EXPECT_EQ(paths.error->text.rfind("The record's item 10 (inside temperature) is not a number: \"x\"", 0), 0u)
        << paths.error->text;
    EXPECT_EQ(row.Pressure, 84.5);
    EXPECT_EQ(row.External_Temperature, 21);
    EXPECT_EQ(row.Internal_Temperature, 0);
    // The channels are already sized for the layout although reading stopped before them.
    EXPECT_EQ(row.Channel_Voltage, std::vector<double>(6, 0));
}

// The failure names the first item that was not read, by layout.
TEST(CommandRecord, UnreadItemIsNamed) {
    struct Case {
        const char* mode;
        std::string record;
        const char* expected;
    };
    const std::string stamp = "2021-03-15 10:05:07,";
    // Direct channels are items 12 to 17 and global ones 13 to 21, which is why channel 6 is item
    // 17 and channel 9 is item 21. 1e309 is beyond the range of a double and is refused like text;
    // so are "-inf" and "NaN". A fault inside the timestamp quotes the whole timestamp.
    const Case cases[] = {
        {"d", stamp + "1,84.5,21,23,40,100,200,300,400,500,1e309,out.csv,cal.json", "item 17 (channel 6) is not a number: \"1e309\""},
        {"d", stamp + "1,84.5,21", "item 10 (inside temperature) is missing"},
        {"d", "2021-03-15 10:05:xx,1,84.5,21,23,40,1,2,3,4,5,6,out.csv,cal.json", "item 6 (timestamp) is not a number: \"2021-03-15 10:05:xx\""},
        {"g", stamp + "1,21,84.5,-inf,23,12,1,2,3,4,5,6,7,8,9,out.csv,cal.json", "item 10 (ambient humidity) is not a number: \"-inf\""},
        {"g", stamp + "1,21,84.5,40,23,12,1,2,3,4,5,6,7,8,NaN,out.csv,cal.json", "item 21 (channel 9) is not a number: \"NaN\""},
    };
    for (const auto& c : cases) {
        records::RawData row;
        const auto paths = get(c.mode, c.record, row);
        ASSERT_TRUE(paths.error) << c.record;
        // rfind from position 0 tests for a prefix, so the echoed record after "(record: " is left
        // open.
        EXPECT_EQ(paths.error->text.rfind(std::string("The record's ") + c.expected + " (record: ", 0), 0u)
            << paths.error->text;
    }
}

TEST(CommandRecord, MissingPathsAreAFailure) {
    const std::string numbers = "2021-03-15 10:05:07,1,84.5,21,23,40,100,200,300,400,500,600,";
    // All the numbers are readable here, so the failure comes from the paths alone: either one
    // missing or empty, or a space before the first. Neither path is then returned, even if one
    // was given.
    for (const std::string instruction : {"out.csv", "out.csv,", ",cal.json", "", " out.csv,cal.json"}) {
        records::RawData row;
        const auto paths = get("d", numbers + instruction, row);
        ASSERT_TRUE(paths.error) << instruction;
        EXPECT_TRUE(paths.output_file.empty());
        EXPECT_TRUE(paths.calibration_file.empty());
    }
    records::RawData row;
    EXPECT_TRUE(GetRawData(std::vector<std::string>{"d"}, row).error);
}

TEST(CommandRecord, ImpossibleTimestampIsPrintedAndReturned) {
    struct Case {
        const char* stamp;
        const char* expected;
    };
    // With "garbage" no field is read, all stay zero, and month 0 is the first to be out of range.
    // Seconds of 1e300 do not fit a 64-bit integer and show up as its lowest value.
    const Case cases[] = {
        {"2021-13-15 10:05:07", "parsing time \"2021-13-15 10:05:07\": month out of range"},
        {"2021-03-15 24:05:07", "parsing time \"2021-03-15 24:05:07\": hour out of range"},
        {"2021-03-15 10:05:1e300", "parsing time \"2021-03-15 10:05:-9223372036854775808\""},
        {"garbage", "parsing time \"0000-00-00 00:00:00\": month out of range"},
    };
    for (const auto& c : cases) {
        records::RawData row;
        // The capture has to begin before the call, since the error text is printed to standard
        // output during it as well as returned.
        testing::internal::CaptureStdout();
        const auto paths = get("d", std::string(c.stamp) + ",1,84.5,21,23,40,1,2,3,4,5,6,out.csv,cal.json", row);
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(paths.error) << c.stamp;
        EXPECT_EQ(paths.error->text.rfind(c.expected, 0), 0u) << paths.error->text;
        EXPECT_EQ(printed, paths.error->text + "\n");
        EXPECT_TRUE(paths.output_file.empty());
    }
}

}  // namespace
