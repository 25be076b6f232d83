// The comma-separated record layer and the decimal number reader.
#include <gtest/gtest.h>

#include <cmath>

#include "raw_input/csv_records.h"
#include "raw_input/decimal_number.h"
#include "support/scratch_folder.h"

namespace {

using raw_input::ReadCsvRecords;

// Returns the fields of all records, the header included.
std::vector<std::vector<std::string>> fieldsOf(std::string_view content) {
    auto parsed = ReadCsvRecords(content, "f.csv");
    if (auto* e = std::get_if<records::Error>(&parsed)) {
        // ADD_FAILURE does not return from the function, which is why it can be used in a helper
        // with a result. It also keeps a parse failure from passing as the empty list that the
        // empty text is expected to give.
        ADD_FAILURE() << e->text;
        return {};
    }
    std::vector<std::vector<std::string>> out;
    for (auto& r : std::get<std::vector<raw_input::CsvRecord>>(parsed)) out.push_back(r.fields);
    return out;
}

std::string errorOf(std::string_view content) {
    auto parsed = ReadCsvRecords(content, "f.csv");
    auto* e = std::get_if<records::Error>(&parsed);
    // The substitute text makes a missing failure show up as a plain string mismatch, without a
    // null pointer being read.
    return e ? e->text : "(no failure)";
}

TEST(CsvRecords, QuotingLineEndsAndEmptyLines) {
    using F = std::vector<std::vector<std::string>>;
    EXPECT_EQ(fieldsOf("a,b\r\n1,2\n"), (F{{"a", "b"}, {"1", "2"}}));
    // Empty lines, ended by LF or CRLF, give no record, and the last record needs no line end.
    EXPECT_EQ(fieldsOf("a,b\n\n\r\n1,2"), (F{{"a", "b"}, {"1", "2"}}));
    EXPECT_EQ(fieldsOf("a,b\n\"x,y\",\"he said \"\"hi\"\"\"\n"), (F{{"a", "b"}, {"x,y", "he said \"hi\""}}));
    // A CRLF inside quotes is stored as a single LF, and the blanks around an unquoted field are
    // kept.
    EXPECT_EQ(fieldsOf("a,b\n\"two\r\nlines\", 3 \n"), (F{{"a", "b"}, {"two\nlines", " 3 "}}));
    // A line holding only a comma is not an empty line: it is a record of two empty fields.
    EXPECT_EQ(fieldsOf("a,b\n,\n"), (F{{"a", "b"}, {"", ""}}));
    // A CR as the very last character of the text counts as a line end and does not stay in the
    // field.
    EXPECT_EQ(fieldsOf("a,b\n1,2\r"), (F{{"a", "b"}, {"1", "2"}}));
    EXPECT_EQ(fieldsOf(""), F{});
}

TEST(CsvRecords, ACarriageReturnThatEndsNoLineIsMarked) {
    struct Case { const char* content; std::vector<bool> marked; };
    const Case cases[] = {
        {"a,b\r1,2\r3,4\r", {true}},            // CR line ends: one record
        {"a,b\r\n1,2\r\n3,4\r", {false, false, false}},
        {"a,\"b\rc\"\n1,2\n", {false, false}},  // inside quotes it is a character of the field
        {"a,b\n1 \r,3\n", {false, true}},
    };
    for (const auto& c : cases) {
        auto parsed = ReadCsvRecords(c.content, "f.csv");
        ASSERT_TRUE(std::holds_alternative<std::vector<raw_input::CsvRecord>>(parsed)) << c.content;
        // One mark is collected per record, so the comparison checks the number of records as well
        // as the marks.
        std::vector<bool> marked;
        for (const auto& r : std::get<std::vector<raw_input::CsvRecord>>(parsed)) marked.push_back(r.bare_carriage_return);
        EXPECT_EQ(marked, c.marked) << c.content;
    }
}

TEST(CsvRecords, FailuresNameTheFileAndLine) {
    EXPECT_EQ(errorOf("a,b\n1,2\n1,2,3\n"), "f.csv: line 3: wrong number of fields (3, header has 2)");
    // Line numbers count physical lines: the empty line is 2, the quoted field covers 3 and 4, and
    // the short record is reported at 5.
    EXPECT_EQ(errorOf("a,b\n\n\"multi\nline\",2\n1\n"), "f.csv: line 5: wrong number of fields (1, header has 2)");
    EXPECT_EQ(errorOf("a,b\n1,x\"y\n"), "f.csv: line 2: bare \" in non-quoted field");
    // The blank before the quote already starts an unquoted field, so the quote is an error there
    // and does not open a quoted field.
    EXPECT_EQ(errorOf("a,b\n1, \"y\"\n"), "f.csv: line 2: bare \" in non-quoted field");
    EXPECT_EQ(errorOf("a,b\n1,\"y\"z\n"), "f.csv: line 2: extraneous or missing \" in quoted field");
    EXPECT_EQ(errorOf("a,b\n1,\"never closed\n"), "f.csv: line 3: extraneous or missing \" in quoted field");
}

TEST(DecimalNumber, OnlyOrdinaryDecimalNotation) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // A value too small for a double reads as 0, while one too large has no value. Blanks are
    // refused here, so a caller that accepts them has to strip them first.
    const Case cases[] = {
        {"12", 12},         {"-1.5", -1.5},     {"+2", 2},        {".5", 0.5},        {"5.", 5},
        {"1e3", 1000},      {"1.5E-2", 0.015},  {"1e-400", 0},    {"", std::nullopt}, {".", std::nullopt},
        {"-", std::nullopt}, {"1e", std::nullopt}, {"1e999", std::nullopt}, {"NaN", std::nullopt},
        {"inf", std::nullopt}, {"0x10", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt},
        {"1,5", std::nullopt}, {"1_000", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(raw_input::ParseDecimal(c.text), c.value) << c.text;
    // An exponent without digits does not belong to the number, so only the 1 is counted; in the
    // next text all but the closing bracket is.
    EXPECT_EQ(raw_input::DecimalNumberLength("1e+x"), 1u);
    EXPECT_EQ(raw_input::DecimalNumberLength("-2.5e-3>"), 7u);
}

}  // namespace

namespace {

// Records read from a file in 64 KiB blocks are those of the whole text, with
// a line end, a doubled quote, a quoted line break or the final CR falling on
// every position around the first block's end.
TEST(CsvRecords, FileReadInBlocksGivesTheRecordsOfTheWholeText) {
    testsupport::ScratchFolder folder;
    const std::string tails[] = {"1,2\r\n3,4\n", "1,\"a\"\"b\"\n3,4\n", "1,\"two\r\nlines\"\n3,4\r", "1,x\"y\n"};
    for (const auto& tail : tails) {
        // The header takes 4 bytes and the filling line feeds pad - 4, so the tail starts at
        // offset pad. With pad 65532 the CR of the first tail is byte 65535, the last of the
        // block, and its LF is the first byte of the next one. The empty lines add no records but
        // raise the line numbers.
        for (std::size_t pad = 65520; pad < 65540; ++pad) {
            const std::string content = "a,b\n" + std::string(pad - 4, '\n') + tail;
            const auto path = folder.Write("f.csv", content);
            std::FILE* file = std::fopen(path.c_str(), "rb");
            ASSERT_NE(file, nullptr);
            raw_input::CsvRecordReader reader(file, "f.csv");
            std::vector<raw_input::CsvRecord> fromFile;
            // Next returns false both at the end of the input and on a failure; only error() tells
            // the two apart, so it is looked at after the loop.
            for (raw_input::CsvRecord r; reader.Next(r);) fromFile.push_back(r);
            std::fclose(file);

            const auto whole = ReadCsvRecords(content, "f.csv");
            // The last tail is malformed, so both ways of reading must fail with the same text,
            // the line number included.
            if (auto* e = std::get_if<records::Error>(&whole)) {
                ASSERT_TRUE(reader.error()) << pad;
                EXPECT_EQ(reader.error()->text, e->text) << pad;
                continue;
            }
            ASSERT_FALSE(reader.error()) << reader.error()->text;
            const auto& records = std::get<std::vector<raw_input::CsvRecord>>(whole);
            // The sizes must agree before the loop indexes both lists.
            ASSERT_EQ(fromFile.size(), records.size()) << pad;
            for (std::size_t i = 0; i < records.size(); ++i) {
                EXPECT_EQ(fromFile[i].line, records[i].line) << pad;
                EXPECT_EQ(fromFile[i].fields, records[i].fields) << pad;
            }
        }
    }
}

}  // namespace
