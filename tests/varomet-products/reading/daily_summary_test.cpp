// Reading quillon's daily summaries back: local clock and time zone to UTC,
// and failures that name the file and line.
#include <gtest/gtest.h>

#include <cmath>

#include "reading/daily_summary.h"
#include "support/scratch_folder.h"

namespace {

using namespace reading;

// UTC is the clock time minus the zone's hours, so a zone west of Greenwich moves the time
// forward: 19:30 at -7 becomes 26:30, which is 02:30 of the next day. Each case passes through
// both UtcSeconds and IsoUtc, so a failure can come from either.
TEST(DailySummary, LocalTimeAndZoneGiveUtc) {
    struct Case {
        const char* local;
        double zone;
        const char* utc;
    };
    const Case cases[] = {
        {"2021-06-15 13:00:00", -7, "2021-06-15T20:00:00Z"},
        {"2021-06-15 19:30:00", -7, "2021-06-16T02:30:00Z"},   // the next UTC day
        {"2021-01-01 05:10:00", 5.5, "2020-12-31T23:40:00Z"},  // half-hour zone, the previous year
        {"1970-01-01 00:00:00", 0, "1970-01-01T00:00:00Z"},
    };
    for (const auto& c : cases) {
        const auto local = std::get<records::DateTime>(records::DateTime::Parse(c.local));
        EXPECT_EQ(IsoUtc(UtcSeconds(local, c.zone)), c.utc) << c.local << " " << c.zone;
    }
    // The bare number, without the text form: midnight of 2 January is 86400 s on the local clock,
    // less 3600 s for a zone one hour east.
    EXPECT_EQ(UtcSeconds(std::get<records::DateTime>(records::DateTime::Parse("1970-01-02 00:00:00")), 1), 82800);
}

TEST(DailySummary, ReadsRowsAndNamesTheLineOfABadValue) {
    testsupport::ScratchFolder folder;
    const std::string header = "Time stamp,Time zone (hr),Elevation (deg),DNI (W/m2),AOD 500 nm\n";
    const auto good = folder.Write("good.csv", header +
                                                   "2021-06-15 13:00:00,-7.0,69.446,956.29,9.502E-02\n"
                                                   "2021-06-15 13:01:00,-7.0,-0.500,-1.00,-1.000E+00\n");
    auto read = ReadDailySummary(good);
    // The streamed message is evaluated only when the assertion fails, so std::get does not throw
    // after a good read.
    ASSERT_TRUE(std::holds_alternative<DailySummary>(read)) << std::get<records::Error>(read).text;
    const auto& s = std::get<DailySummary>(read);
    ASSERT_EQ(s.rows.size(), 2u);
    EXPECT_EQ(s.rows[0].localText, "2021-06-15 13:00:00");
    EXPECT_DOUBLE_EQ(s.rows[0].values[s.Column(outputs::Column::Aod500)], 0.09502);
    EXPECT_DOUBLE_EQ(s.rows[1].utcSeconds - s.rows[0].utcSeconds, 60);
    // A column the header lacks gives header.size() instead of an error, so compare with that
    // before using the result as an index into values.
    EXPECT_EQ(s.Column(outputs::Column::Ozone), s.header.size());

    struct Case {
        const char* content;
        const char* expected;
    };
    const Case bad[] = {
        {"2021-06-15 13:00:00,-7.0,69.446,956.29,9.502E-02\n", "line 1: not a daily summary"},
        {"Time stamp,Time zone (hr),DNI (W/m2)\n2021-06-15 13:00:00,-7.0,n/a\n", "line 2: column \"DNI (W/m2)\""},
        {"Time stamp,Time zone (hr)\n2021-06-15 25:00:00,-7.0\n", "line 2: time stamp"},
        {"Time stamp,Time zone (hr),DNI (W/m2)\n2021-06-15 13:00:00,-7.0\n", "line 2: 2 fields, the header has 3"},
        // Zones no clock keeps; the first ones overflowed the conversion to seconds.
        {"Time stamp,Time zone (hr)\n\n2021-06-15 13:00:00,-9e18\n", "line 3: time zone \"-9e18\" is outside"},
        {"Time stamp,Time zone (hr)\n2021-06-15 13:00:00,nan\n", "line 2: time zone"},
        {"Time stamp,Time zone (hr)\n2021-06-15 13:00:00,-12.5\n", "line 2: time zone"},
    };
    for (const auto& c : bad) {
        const auto path = folder.Write("bad.csv", c.content);
        auto failed = ReadDailySummary(path);
        ASSERT_TRUE(std::holds_alternative<records::Error>(failed)) << c.content;
        const auto& text = std::get<records::Error>(failed).text;
        EXPECT_NE(text.find(path.string()), std::string::npos) << text;
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
    }
}

}  // namespace
