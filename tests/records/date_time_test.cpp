/*
 * Checks how DateTime moves between calendar fields and its text form. Parse yields either a
 * DateTime or an Error, so texts that should parse go through one helper that unwraps the result,
 * while refused texts are read as errors directly. FromFields supplies the expected values, which
 * keeps the parser's answers apart from the parser itself.
 */
#include "records/date_time.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

using records::DateTime;

// The failure message calls std::get<Error>, which is sound because gtest evaluates the streamed
// part only when the expectation fails, that is, when the variant holds the Error. A failed parse
// then returns the zero DateTime, so the calling test goes on and reports its own mismatch instead
// of ending in std::bad_variant_access.
DateTime parsed(const char* text) {
    auto r = DateTime::Parse(text);
    EXPECT_TRUE(std::holds_alternative<DateTime>(r)) << text << ": " << std::get<records::Error>(r).text;
    return std::holds_alternative<DateTime>(r) ? std::get<DateTime>(r) : DateTime();
}

TEST(DateTime, FieldsRoundTripThroughTheTextForm) {
    const DateTime t = DateTime::FromFields(2021, 3, 15, 9, 5, 7);
    EXPECT_EQ(t.Year(), 2021);
    EXPECT_EQ(t.Month(), 3);
    EXPECT_EQ(t.Day(), 15);
    EXPECT_EQ(t.Hour(), 9);
    EXPECT_EQ(t.Minute(), 5);
    EXPECT_EQ(t.Second(), 7);
    EXPECT_EQ(t.Format(), "2021-03-15 09:05:07");
    EXPECT_EQ(parsed("2021-03-15 09:05:07"), t);
}

TEST(DateTime, ParseAcceptsOneDigitHourAndKeepsFractions) {
    EXPECT_EQ(parsed("2021-03-15 9:05:00"), DateTime::FromFields(2021, 3, 15, 9, 5, 0));
    // The fraction .25 s is 250,000,000 ns. Format leaves it out, so a time with a fraction does
    // not survive a trip through Format and Parse.
    const DateTime f = parsed("2016-02-29 23:59:59.25");
    EXPECT_EQ(f.Second(), 59);
    EXPECT_EQ(f.Nanosecond(), 250'000'000);
    EXPECT_EQ(f.Format(), "2016-02-29 23:59:59");
}

TEST(DateTime, ParseRefusesAnythingElse) {
    // 2015 is no leap year, so its 29 February is refused, while the same day of 2016 parses
    // above.
    for (const char* bad : {"2021/03/15 09:05:00", " 2021-03-15 09:05:00", "2021-03-15 09:05:00 ", "2021-3-15 09:05:00",
                            "2021-13-15 09:05:00", "2021-03-32 09:05:00", "2015-02-29 00:00:00", "2021-03-15 24:00:00",
                            "2021-03-15 09:60:00", "2021-03-15 09:05", "", "21-03-15 09:05:00", "2021-03-15T09:05:00"}) {
        const auto r = DateTime::Parse(bad);
        ASSERT_TRUE(std::holds_alternative<records::Error>(r)) << bad;
        EXPECT_NE(std::get<records::Error>(r).text.find(bad), std::string::npos) << "names the text: " << bad;
    }
}

// A damaged raw row can hold a megabyte in its timestamp field; the message
// quotes at most 64 characters of it.
TEST(DateTime, MessageQuotesALongTextCutShort) {
    const std::string megabyte(1 << 20, '7');
    // The second text starts with a complete valid time, so it is refused only for what follows.
    for (const std::string& bad : {megabyte, "2021-03-15 09:05:00" + megabyte}) {
        const auto r = DateTime::Parse(bad);
        ASSERT_TRUE(std::holds_alternative<records::Error>(r));
        const std::string& text = std::get<records::Error>(r).text;
        EXPECT_LT(text.size(), 300u) << text.substr(0, 300);
        // rfind with position 0 looks at the start alone, so this is a prefix test that does not
        // scan the whole message.
        EXPECT_EQ(text.rfind("parsing time \"" + bad.substr(0, 64) + "...\"", 0), 0u) << text.substr(0, 300);
    }
}

TEST(DateTime, ZeroValueAndOrdering) {
    const DateTime zero;
    EXPECT_TRUE(zero.IsZero());
    EXPECT_EQ(zero.Year(), 1);
    EXPECT_EQ(zero.Month(), 1);
    EXPECT_EQ(zero.Day(), 1);
    EXPECT_LT(DateTime::FromFields(2020, 12, 31, 23, 59, 59), DateTime::FromFields(2021, 1, 1, 0, 0, 0));
    // FromFields carries an excess month into the next year, where Parse refuses month 13.
    EXPECT_EQ(DateTime::FromFields(2021, 13, 1, 0, 0, 0), DateTime::FromFields(2022, 1, 1, 0, 0, 0));
}

}  // namespace
