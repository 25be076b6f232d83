/*
 * Holds a date and time as a day count from 1970-01-01 plus the nanoseconds within that day, and
 * builds, reads and prints it. Parse matches the text strictly, checks the ranges and hands the
 * fields to FromFields, which checks nothing and carries any excess into the next larger unit. The
 * accessors get the calendar fields back by division, which relies on the nanoseconds staying
 * between 0 and one day less one.
 */
#include "records/date_time.h"

#include <cstdio>
#include <string>

namespace records {

namespace {

using namespace std::chrono;

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
// Every day has 86,400 seconds here; there are no leap seconds, and Parse refuses a second of 60.
constexpr std::int64_t kNanosPerDay = 86'400 * kNanosPerSecond;

// Floor division and remainder, so that negative carries go to the previous unit.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
// For a positive b the result lies in 0 to b - 1: floorMod(-1, 12) is 11, where % would give -1.
std::int64_t floorMod(std::int64_t a, std::int64_t b) { return a - floorDiv(a, b) * b; }

// Serves the error messages only. Parse spells out the same elements itself, so a change of format
// has to be made in both places.
const char* const kLayout = "2006-01-02 15:04:05";

// The text as quoted in a message: a timestamp never needs more than 64
// characters, so a longer text (a damaged raw row can hold a megabyte in its
// first field) is cut there and marked with "...".
std::string quoted(std::string_view text) {
    constexpr std::size_t kMaxQuoted = 64;
    std::string out = "\"" + std::string(text.substr(0, kMaxQuoted));
    if (text.size() > kMaxQuoted) out += "...";
    return out + "\"";
}

Error parseError(std::string_view text, std::string_view rest, std::string_view expected) {
    return Error{"parsing time " + quoted(text) + " as \"" + kLayout + "\": cannot parse " + quoted(rest) + " as \"" +
                 std::string(expected) + "\""};
}

Error rangeError(std::string_view text, std::string_view what) {
    return Error{"parsing time " + quoted(text) + ": " + std::string(what) + " out of range"};
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads between min and max decimal digits at pos; -1 when fewer than min.
std::int64_t digits(std::string_view s, std::size_t& pos, std::size_t min, std::size_t max) {
    std::size_t n = 0;
    std::int64_t v = 0;
    // Stops at max even when more digits follow: "20245-01-02" gives the year 2024, and the check
    // for "-" then fails at the 5.
    while (n < max && pos + n < s.size() && isDigit(s[pos + n])) {
        v = v * 10 + (s[pos + n] - '0');
        ++n;
    }
    // pos has not moved yet, so the caller's message quotes the text from the start of the failing
    // field.
    if (n < min) return -1;
    pos += n;
    return v;
}

}  // namespace

// The default is midnight on 1 January of year 1, day count -719162, and not day 0.
DateTime::DateTime() : DateTime(sys_days(year(1) / January / 1).time_since_epoch().count(), 0) {}

DateTime DateTime::FromFields(std::int64_t y, std::int64_t mo, std::int64_t d, std::int64_t h, std::int64_t mi,
                              std::int64_t s, std::int64_t ns) {
    // Normalise the month into 1..12 first, then let days, hours, ... carry.
    const std::int64_t m0 = mo - 1;
    // Month 0 of 2024 gives m0 = -1, hence year 2023 and month 12; month 13 gives January 2025.
    const std::int64_t yy = y + floorDiv(m0, 12);
    const std::int64_t mm = floorMod(m0, 12) + 1;
    const sys_days first = year(static_cast<int>(yy)) / month(static_cast<unsigned>(mm)) / 1;
    // Counting on from the first of the month lets any day number carry: 30 February 2023 becomes
    // 2 March, and day 0 the last day of the month before.
    std::int64_t days = first.time_since_epoch().count() + (d - 1);
    std::int64_t nanos = ((h * 60 + mi) * 60 + s) * kNanosPerSecond + ns;
    // The whole days must be taken out before nanos is reduced. Hour -1 moves days back by one and
    // leaves 23 h.
    days += floorDiv(nanos, kNanosPerDay);
    nanos = floorMod(nanos, kNanosPerDay);
    return DateTime(days, nanos);
}

// Works from left to right and returns at the first mismatch. Ranges are checked only once the
// whole text has matched, so a text with a bad month and trailing characters is reported for the
// characters.
std::variant<DateTime, Error> DateTime::Parse(std::string_view text) {
    std::size_t pos = 0;
    auto expect = [&](char c, std::string_view element) -> std::optional<Error> {
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return std::nullopt;
        }
        return parseError(text, text.substr(pos), element);
    };
    const std::int64_t y = digits(text, pos, 4, 4);
    if (y < 0) return parseError(text, text.substr(pos), "2006");
    if (auto e = expect('-', "-")) return *e;
    const std::int64_t mo = digits(text, pos, 2, 2);
    if (mo < 0) return parseError(text, text.substr(pos), "01");
    if (auto e = expect('-', "-")) return *e;
    const std::int64_t d = digits(text, pos, 2, 2);
    if (d < 0) return parseError(text, text.substr(pos), "02");
    if (auto e = expect(' ', " ")) return *e;
    // The hour alone may have a single digit: "9:05:00" is read, "9:5:00" is not.
    const std::int64_t h = digits(text, pos, 1, 2);
    if (h < 0) return parseError(text, text.substr(pos), "15");
    if (auto e = expect(':', ":")) return *e;
    const std::int64_t mi = digits(text, pos, 2, 2);
    if (mi < 0) return parseError(text, text.substr(pos), "04");
    if (auto e = expect(':', ":")) return *e;
    const std::int64_t s = digits(text, pos, 2, 2);
    if (s < 0) return parseError(text, text.substr(pos), "05");
    std::int64_t ns = 0;
    // A point with no digit behind it is left unread and is then refused as extra text.
    if (pos < text.size() && text[pos] == '.' && pos + 1 < text.size() && isDigit(text[pos + 1])) {
        ++pos;
        std::int64_t scale = kNanosPerSecond;
        while (pos < text.size() && isDigit(text[pos])) {
            // ".25" adds 200,000,000 and then 50,000,000 ns. From the tenth digit on scale is 0,
            // so further digits are read but dropped without rounding.
            scale /= 10;
            ns += (text[pos] - '0') * scale;
            ++pos;
        }
    }
    if (pos != text.size()) {
        return Error{"parsing time " + quoted(text) + ": extra text: " + quoted(text.substr(pos))};
    }
    // The month goes first because ymd.ok() also fails on a bad month, which would then be
    // reported as a bad day.
    if (mo < 1 || mo > 12) return rangeError(text, "month");
    const year_month_day ymd{year(static_cast<int>(y)), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
    // ok() knows the month lengths and leap years: 29 February passes in 2024 and fails in 2023.
    if (d < 1 || !ymd.ok()) return rangeError(text, "day");
    if (h > 23) return rangeError(text, "hour");
    if (mi > 59) return rangeError(text, "minute");
    if (s > 59) return rangeError(text, "second");
    return FromFields(y, mo, d, h, mi, s, ns);
}

year_month_day DateTime::date() const { return year_month_day(sys_days(days(days_))); }

std::int64_t DateTime::Year() const { return static_cast<int>(date().year()); }
std::int64_t DateTime::Month() const { return static_cast<unsigned>(date().month()); }
std::int64_t DateTime::Day() const { return static_cast<unsigned>(date().day()); }
std::int64_t DateTime::Hour() const { return nanos_ / (3600 * kNanosPerSecond); }
std::int64_t DateTime::Minute() const { return nanos_ / (60 * kNanosPerSecond) % 60; }
std::int64_t DateTime::Second() const { return nanos_ / kNanosPerSecond % 60; }
std::int64_t DateTime::Nanosecond() const { return nanos_ % kNanosPerSecond; }

// The fraction of a second is cut off, not rounded: 10:00:00.9 prints as 10:00:00.
std::string DateTime::Format() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", static_cast<long long>(Year()),
                  static_cast<long long>(Month()), static_cast<long long>(Day()), static_cast<long long>(Hour()),
                  static_cast<long long>(Minute()), static_cast<long long>(Second()));
    return buf;
}

}  // namespace records
