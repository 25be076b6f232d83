#include "stationconv/station_day_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace stationconv {

namespace {

constexpr int kLineBuffer = 4000;  // 3999 characters plus the terminator
constexpr int kMeasuredValues = 11;
constexpr const char* kSerial = "107";
constexpr const char* kHeader =
    "Timestamp, Time zone (hr), Ambient temperature (C), Ambient pressure (kPa), Inside temperature (C), "
    "Humidity (%), V1 (mV), V2 (mV), V3 (mV), V4 (mV), V5 (mV), V6 (mV)";

char* split_position = nullptr;

// Decimal integer as atoi reads it: leading white space, optional sign, digits
// up to the first other character; no digits give 0. Out-of-range values
// saturate instead of overflowing.
int toInt(const char* text) {
    if (text == nullptr) return 0;
    const long value = std::strtol(text, nullptr, 10);
    if (value > 2147483647L) return 2147483647;
    if (value < -2147483647L - 1) return -2147483647 - 1;
    return static_cast<int>(value);
}

// Drops a trailing line feed and carriage return from the last field of a
// short line, so that its padded row stays on one line.
void chopTerminator(char* field) {
    std::size_t n = std::strlen(field);
    while (n > 0 && (field[n - 1] == '\n' || field[n - 1] == '\r')) field[--n] = '\0';
}

}  // namespace

int is_leap_year(int year) { return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 1 : 0; }

void day_of_year_to_date(int day_of_year, int year, int* month, int* day) {
    int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    lengths[1] += is_leap_year(year);
    int m = 0;
    int remaining = day_of_year;
    while (remaining > 0 && m < 12) {
        remaining -= lengths[m];
        ++m;
    }
    *month = m;
    *day = m > 0 ? remaining + lengths[m - 1] : remaining;
}

char* split_field(char* text, const char* delimiter) {
    if (text != nullptr) {
        split_position = text;
    } else if (split_position != nullptr) {
        ++split_position;  // past the terminator written by the previous call
    } else {
        return nullptr;
    }
    char* start = split_position;
    char* found = std::strchr(split_position, delimiter[0]);
    if (found != nullptr) {
        *found = '\0';
        split_position = found;
    } else {
        split_position = nullptr;
    }
    return start;
}

int convert(const char* input_path, std::FILE* out) {
    std::FILE* input = std::fopen(input_path, "r");
    std::fprintf(out, "Processing %s . . .\n", input_path);
    if (input == nullptr) {
        std::fprintf(out, "Error: Unable to open input file.\n");
        return 0;
    }

    std::FILE* output = nullptr;
    int last_year = -1;
    int last_day = -1;
    char line[kLineBuffer];
    char fields[kLineBuffer];
    while (std::fgets(line, sizeof line, input) != nullptr) {
        std::strcpy(fields, line);
        const int second = toInt(split_field(fields, ","));
        const int year = toInt(split_field(nullptr, ","));
        const int day_of_year = toInt(split_field(nullptr, ","));
        const int hhmm = toInt(split_field(nullptr, ","));
        char* field = split_field(nullptr, ",");

        // Headers, comments, empty and damaged lines fail these tests; day 366
        // exists only in a leap year.
        if (year < 1901 || day_of_year < 1 || day_of_year > 365 + is_leap_year(year)) continue;

        int month = 0;
        int day = 0;
        day_of_year_to_date(day_of_year, year, &month, &day);
        const int hour = hhmm / 100;
        const int minute = hhmm % 100;

        if (year != last_year || day_of_year != last_day) {
            if (output != nullptr) std::fclose(output);
            char name[64];
            std::snprintf(name, sizeof name, "%04d-%02d-%02d_VMET_Raw_Data_SN%s.csv", year, month, day, kSerial);
            output = std::fopen(name, "a");
            if (output == nullptr) {
                std::fprintf(out, "Error: Unable to open output file %s: %s\n", name, std::strerror(errno));
            } else {
                std::fprintf(output, "%s\n", kHeader);
            }
            last_year = year;
            last_day = day_of_year;
        }
        // Rows of a date whose file could not be opened are dropped (reported once above).
        if (output == nullptr) continue;

        std::fprintf(output, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
        for (int i = 0; i < kMeasuredValues; ++i) {
            char* next = field != nullptr ? split_field(nullptr, ",") : nullptr;
            // A line with fewer than fifteen fields: its last field loses the
            // line terminator and the missing values are written empty, so
            // the row keeps its twelve columns on one line.
            if (field != nullptr && next == nullptr && i < kMeasuredValues - 1) chopTerminator(field);
            std::fprintf(output, ",%s", field != nullptr ? field : "");
            field = next;
        }
        std::fprintf(output, "\n");
    }

    std::fclose(input);
    if (output != nullptr) std::fclose(output);
    return 0;
}

}  // namespace stationconv
