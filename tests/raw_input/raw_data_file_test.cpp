// Reading direct and global raw data files.
#include <gtest/gtest.h>

#include "raw_input/raw_data_file.h"

#include <filesystem>
#include "support/scratch_folder.h"

namespace {

using raw_input::ReadCSVfile;
using raw_input::ReadCSVGfile;

// Twelve columns, the fewest a direct file may have. The closing line feed matters to the failure
// cases, which cut it off to append a column or a CR.
const std::string kDirectHeader =
    "Timestamp, Time zone (hr), Ambient temperature (C), Ambient pressure (kPa), Inside temperature (C), "
    "Humidity (%), V1 (mV), V2 (mV), V3 (mV), V4 (mV), V5 (mV), V6 (mV)\n";
// Sixteen columns, with the humidity before the inside temperature and a second humidity after it,
// so the order differs from the direct layout.
const std::string kGlobalHeader = "t,tz,T,P,H,Tin,Hin,c1,c2,c3,c4,c5,c6,c7,c8,c9\n";

struct Fixture {
    testsupport::ScratchFolder folder;
    // Each call uses the same file name, so a test has to finish reading one file before it writes
    // the next. The folder object must outlive the returned path's use.
    std::string write(const std::string& content) {
        return folder.Write("2021-03-15_VMET_Raw_Data_SN107.csv", content).string();
    }
};

TEST(RawDataFile, DirectRowsGoToTheirFieldsAndPassTheValidation) {
    Fixture f;
    // The first row has blanks after its commas, which number fields accept. The second has a
    // one-digit hour, a fraction of a second and a CRLF.
    const auto path = f.write(kDirectHeader +
                              "2021-03-15 09:05:00, 1, 21.5, 84.2, 0, 40, 100, 200, 300, 400, 500, 600\n"
                              "2021-03-15 9:06:00.25,-5,20,84.3,24,41,1,2,,4,5,6\r\n");
    const auto read = ReadCSVfile(path);
    ASSERT_FALSE(read.error) << read.error->text;
    ASSERT_EQ(read.rows.size(), 2u);
    const auto& a = read.rows[0];
    EXPECT_EQ(a.Timestamps, records::DateTime::FromFields(2021, 3, 15, 9, 5, 0));
    EXPECT_EQ(a.Timezone, 1);
    EXPECT_EQ(a.External_Temperature, 21.5);
    EXPECT_EQ(a.Pressure, 84.2);
    EXPECT_EQ(a.Internal_Temperature, 21.5 + 1.5092);  // 0 replaced by the validation
    EXPECT_EQ(a.External_Humidity, 40);
    // The direct layout has no column for the inside humidity, so the field keeps 0.
    EXPECT_EQ(a.Internal_Humidity, 0);
    EXPECT_EQ(a.Channel_Voltage, (std::vector<double>{100, 200, 300, 400, 500, 600}));
    const auto& b = read.rows[1];
    // The quarter of a second is kept as 250,000,000 nanoseconds.
    EXPECT_EQ(b.Timestamps, records::DateTime::FromFields(2021, 3, 15, 9, 6, 0, 250'000'000));
    // Marking a row replaces its measurements but leaves the time stamp and the time zone as read.
    EXPECT_EQ(b.Timezone, -5);
    // The blank voltage reads -1, which marks the whole row implausible.
    EXPECT_EQ(b.Pressure, -1);
    EXPECT_EQ(b.Channel_Voltage, std::vector<double>(6, -1));
}

TEST(RawDataFile, GlobalRowsGoToTheirFields) {
    Fixture f;
    const auto path = f.write(kGlobalHeader + "2021-03-15 12:00:00,2,25,85,30,28,12,1,2,3,4,5,6,7,8,9,ignored\n");
    // A row with a field more than its header fails the file, whatever the field holds.
    const auto mismatched = ReadCSVGfile(path);
    ASSERT_TRUE(mismatched.error);
    EXPECT_NE(mismatched.error->text.find("wrong number of fields (17, header has 16)"), std::string::npos);

    const auto path2 = f.write(kGlobalHeader + "2021-03-15 12:00:00,2,25,85,30,28,12,1,2,3,4,5,6,7,8,9\n");
    const auto read = ReadCSVGfile(path2);
    ASSERT_FALSE(read.error) << read.error->text;
    ASSERT_EQ(read.rows.size(), 1u);
    const auto& r = read.rows[0];
    // The values all differ within the row, so two swapped columns would be noticed.
    EXPECT_EQ(r.Timezone, 2);
    EXPECT_EQ(r.External_Temperature, 25);
    EXPECT_EQ(r.Pressure, 85);
    EXPECT_EQ(r.External_Humidity, 30);
    EXPECT_EQ(r.Internal_Temperature, 28);
    EXPECT_EQ(r.Internal_Humidity, 12);
    EXPECT_EQ(r.Channel_Voltage, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(RawDataFile, HeaderOnlyAndLongerRows) {
    Fixture f;
    const auto headerOnly = ReadCSVfile(f.write(kDirectHeader));
    // A header without rows is a valid file with an empty result; only a file without any record
    // is a failure.
    EXPECT_FALSE(headerOnly.error);
    EXPECT_TRUE(headerOnly.rows.empty());

    // Columns are found by position, not by name. A thirteenth one is allowed if the header has it
    // too, and its content is not parsed: the x would fail as a number.
    const auto thirteen = ReadCSVfile(f.write("a,b,c,d,e,f,g,h,i,j,k,l,m\n2021-03-15 09:05:00,1,20,85,22,40,1,2,3,4,5,6,x\n"));
    ASSERT_FALSE(thirteen.error) << thirteen.error->text;
    EXPECT_EQ(thirteen.rows.at(0).Channel_Voltage.size(), 6u);
}

TEST(RawDataFile, FailuresOfTheFile) {
    Fixture f;
    struct Case {
        std::string content;
        bool global;
        std::string expected;  // part of the failure text after the path
    };
    // A complete valid row including its line feed. Where a case needs one more field or another
    // line end, it removes that last character first.
    const std::string row = "2021-03-15 09:05:00,1,20,85,22,40,1,2,3,4,5,6\n";
    const Case cases[] = {
        {"", false, ": end of input"},
        {"\n\r\n", false, ": end of input"},
        {"a,b,c\n", false, ": line 1: 3 fields, a direct raw data file needs at least 12"},
        {kDirectHeader.substr(0, kDirectHeader.size() - 1) + ",x\n" + row, false,
         ": line 2: wrong number of fields (12, header has 13)"},
        {kDirectHeader + row + row.substr(0, row.size() - 1) + ",7\n", false,
         ": line 3: wrong number of fields (13, header has 12)"},
        {kDirectHeader + " " + row, false, ": line 2: field 1: parsing time \" 2021-03-15 09:05:00\""},
        {kDirectHeader + "2021/03/15 09:05:00,1,20,85,22,40,1,2,3,4,5,6\n", false, ": line 2: field 1: parsing time"},
        {kDirectHeader + "2021-03-15 09:05:00 UTC,1,20,85,22,40,1,2,3,4,5,6\n", false, "extra text"},
        {kDirectHeader + "2021-13-15 09:05:00,1,20,85,22,40,1,2,3,4,5,6\n", false, "month out of range"},
        {kGlobalHeader + "2021-03-15 9:5:00,2,25,85,30,28,12,1,2,3,4,5,6,7,8,9\n", true,
         ": line 2: field 1: Date is not in the right format."},
        {kDirectHeader + "2021-03-15 09:05:00,1,20,85,22,40,1,2,3mV,4,5,6\n", false,
         ": line 2: field 9: cannot read \"3mV\" as a decimal number"},
        {kDirectHeader + "2021-03-15 09:05:00,1,20,NaN,22,40,1,2,3,4,5,6\n", false, "field 4: cannot read \"NaN\""},
        {kDirectHeader + "2021-03-15 09:05:00,1,20,85,22,40,1,2,3,4,5,Inf\n", false, "field 12: cannot read \"Inf\""},
        {kDirectHeader + "2021-03-15 09:05:00,1,20,85,22,40,1,2,3,4,5,1e999\n", false, "cannot read \"1e999\""},
        // A zone no civil clock keeps dates the row nowhere.
        {kDirectHeader + "2021-03-15 09:05:00,14.5,20,85,22,40,1,2,3,4,5,6\n", false,
         ": line 2: field 2: time zone \"14.5\" h lies outside -12 to +14 h"},
        {kGlobalHeader + "2021-03-15 09:05:00,-1e30,25,85,30,28,12,1,2,3,4,5,6,7,8,9\n", true,
         ": line 2: field 2: time zone \"-1e30\" h lies outside"},
        // Lines ending in CR alone would read as one header and no rows.
        {kDirectHeader.substr(0, kDirectHeader.size() - 1) + "\r" + row.substr(0, row.size() - 1) + "\r" +
             row.substr(0, row.size() - 1) + "\r",
         false, ": line 1: the header holds a carriage return that ends no line"},
        {kGlobalHeader.substr(0, kGlobalHeader.size() - 1) + "\r2021-03-15 12:00:00,2,25,85,30,28,12,1,2,3,4,5,6,7,8,9",
         true, ": line 1: the header holds a carriage return"},
    };
    for (const auto& c : cases) {
        const auto path = f.write(c.content);
        const auto read = c.global ? ReadCSVGfile(path) : ReadCSVfile(path);
        ASSERT_TRUE(read.error) << c.content;
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // text begins with the path.
        EXPECT_EQ(read.error->text.rfind(path, 0), 0u) << read.error->text;
        EXPECT_NE(read.error->text.find(c.expected), std::string::npos) << read.error->text;
    }
    // A file that cannot be opened is checked outside the loop because its text starts with the
    // word open and not with the path.
    const auto missing = ReadCSVfile((f.folder.path() / "none.csv").string());
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->text, "open " + (f.folder.path() / "none.csv").string() + ": No such file or directory");
}

TEST(RawDataFile, RowsBeforeAFailureAreKept) {
    Fixture f;
    const auto read = ReadCSVfile(f.write(kDirectHeader + "2021-03-15 09:05:00,1,20,85,22,40,1,2,3,4,5,6\n" +
                                          "2021-03-15 09:06:00,1,20,85,22,40,1,2,x,4,5,6\n" +
                                          "2021-03-15 09:07:00,1,20,85,22,40,1,2,3,4,5,6\n"));
    ASSERT_TRUE(read.error);
    // The list has an entry for each data row even after a failure. Reading stopped at the second
    // row, so the third entry was never filled and has a zero time stamp. A caller must look at
    // the error before using the rows.
    ASSERT_EQ(read.rows.size(), 3u);
    EXPECT_EQ(read.rows[0].Pressure, 85);
    EXPECT_TRUE(read.rows[2].Timestamps.IsZero());
}

}  // namespace

namespace {

// The batch's reading: checked whole, then row by row, the rows of
// ReadCSVfile; the whole file's failure is found before any row is handed
// out, with the same precedence (a layout fault further down beats a bad
// number above it); a file cut short between the passes is a failure.
TEST(RawDataReader, ChecksWholeThenHandsOutTheSameRows) {
    Fixture f;
    const std::string row = "2021-03-15 09:05:00,1,20,85,22,40,1,2,3,4,5,6\n";
    // The second row is marked for two of the rules: its pressure of 30 lies on the excluded bound
    // and its ambient temperature is blank, which reads as -1 and would be in range by itself.
    // Only the pressure makes it implausible.
    const std::string rows = kDirectHeader + row + "2021-03-15 09:06:00, 2, , 30, 22, 40, 1, 2, 3, 4, 5, 6\n" + row;
    const auto path = f.write(rows);
    const auto whole = ReadCSVfile(path);
    raw_input::RawDataReader reader(path, records::InstrumentKind::Direct);
    // Check goes through the whole file and returns the number of data rows or the failure. It
    // comes before the first call of Next.
    const auto checked = reader.Check();
    ASSERT_EQ(std::get<std::size_t>(checked), 3u);
    for (const auto& expected : whole.rows) {
        raw_input::CheckedRow checkedRow;
        ASSERT_FALSE(reader.Next(checkedRow));
        const records::RawData& r = checkedRow.row;
        // ReadCSVfile returns no flag, so a marked row is recognised there by its pressure of -1.
        EXPECT_EQ(checkedRow.implausible, expected.Pressure == -1);
        EXPECT_EQ(r.Timestamps, expected.Timestamps);
        EXPECT_EQ(r.Pressure, expected.Pressure);
        EXPECT_EQ(r.External_Temperature, expected.External_Temperature);
        EXPECT_EQ(r.Channel_Voltage, expected.Channel_Voltage);
    }

    raw_input::RawDataReader bad(f.write(kDirectHeader + "x" + row + row + row + "1,2\n"), records::InstrumentKind::Direct);
    const auto failure = bad.Check();
    ASSERT_TRUE(std::holds_alternative<records::Error>(failure));
    EXPECT_NE(std::get<records::Error>(failure).text.find("line 5: wrong number of fields"), std::string::npos);

    // Longer than the block read ahead, so that the cut is seen.
    std::string many = kDirectHeader;
    // A row has 46 bytes, so 3000 of them make 138,000 bytes, more than two blocks of 64 KiB.
    for (int i = 0; i < 3000; ++i) many += row;
    const auto cut = f.write(many);
    raw_input::RawDataReader shrinking(cut, records::InstrumentKind::Direct);
    ASSERT_EQ(std::get<std::size_t>(shrinking.Check()), 3000u);
    // The cut falls directly after a row's line feed, so each remaining row is well formed. The
    // failure can come only from finding fewer rows than Check did.
    std::filesystem::resize_file(cut, kDirectHeader.size() + 2000 * row.size());
    raw_input::CheckedRow r;
    records::MaybeError error;
    // Stops at the first failure; without one, it asks for as many rows as Check had counted.
    for (int i = 0; i < 3000 && !error; ++i) error = shrinking.Next(r);
    ASSERT_TRUE(error);
    EXPECT_NE(error->text.find("the file changed while it was read"), std::string::npos) << error->text;

    // The constructor reports nothing about a file that does not exist; the failure comes out of
    // Check.
    raw_input::RawDataReader missing((f.folder.path() / "none.csv").string(), records::InstrumentKind::Direct);
    ASSERT_TRUE(std::holds_alternative<records::Error>(missing.Check()));
}

}  // namespace
