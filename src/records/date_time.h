// A calendar date and clock time without zone conversion.
//
// Raw data hold wall-clock times of the site; they are stored as UTC values
// whose year, month, day, hour, minute and second are exactly those written in
// the file, with any fraction of a second kept to the nanosecond.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "records/error.h"

namespace records {

class DateTime {
public:
    // The zero value: 0001-01-01 00:00:00 UTC.
    DateTime();

    // From calendar and clock fields in UTC. Out-of-range fields carry over
    // (month 13 is January of the next year) like a normalising calendar.
    static DateTime FromFields(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                               std::int64_t minute, std::int64_t second, std::int64_t nanosecond = 0);

    // Reads "year-month-day hour:minute:second" with a four-digit year,
    // two-digit month and day, a one- or two-digit hour, two-digit minute and
    // second, and an optional fraction of a second after a decimal point.
    // Nothing else may stand in the text, not even blanks. Out-of-range fields
    // (month 13, day 32, 30 February, hour 24) fail.
    static std::variant<DateTime, Error> Parse(std::string_view text);

    std::int64_t Year() const;
    std::int64_t Month() const;  // 1-12
    std::int64_t Day() const;
    std::int64_t Hour() const;
    std::int64_t Minute() const;
    std::int64_t Second() const;      // whole seconds
    std::int64_t Nanosecond() const;  // fraction of the second

    // "YYYY-MM-DD hh:mm:ss" (the fraction is not written).
    std::string Format() const;

    bool IsZero() const { return *this == DateTime(); }
    friend bool operator==(const DateTime&, const DateTime&) = default;
    friend auto operator<=>(const DateTime&, const DateTime&) = default;

private:
    DateTime(std::int64_t days, std::int64_t nanos) : days_(days), nanos_(nanos) {}
    std::chrono::year_month_day date() const;

    // Days since 1970-01-01 and nanoseconds into that day (0 <= nanos_ < 86400e9):
    // a 64-bit nanosecond count alone would not reach year 1.
    std::int64_t days_;
    std::int64_t nanos_;
};

}  // namespace records
