/*
 * Pins the CSV text format: which fields get quotes, how a quote inside a field is doubled, and
 * how rows become lines.
 */
#include "outputs/csv_writer.h"

#include <gtest/gtest.h>

namespace {

TEST(CsvWriter, QuotesOnlyFieldsWithCommaQuoteLineBreakOrLeadingBlank) {
    struct Case { const char* field; const char* written; };
    const Case cases[] = {
        {"DNI (W/m2)", "DNI (W/m2)"},  {"", ""},  {"-1.000E+00", "-1.000E+00"},  {"a b ", "a b "},
        {"a,b", "\"a,b\""},            {"say \"hi\"", "\"say \"\"hi\"\"\""},      {"a\nb", "\"a\nb\""},
        {"a\rb", "\"a\rb\""},          {" lead", "\" lead\""},                    {"\tlead", "\"\tlead\""},
    };
    for (const auto& c : cases) {
        std::string out;
        outputs::AppendCsvField(out, c.field);
        EXPECT_EQ(out, c.written) << c.field;
    }
}

TEST(CsvWriter, RowsAreCommaSeparatedLinesEndingInALineFeed) {
    // The empty third row still gives its line feed, so it shows as a blank line.
    EXPECT_EQ(outputs::CsvText({{"a", "b,c"}, {"1"}, {}}), "a,\"b,c\"\n1\n\n");
}

}  // namespace
