// stationconv: a measurement station's export, one line per measurement with
// the time as year, day of year and HHMM, into daily raw data files of a
// direct instrument (serial "107") in the working directory.
#pragma once

#include <cstdio>

namespace stationconv {

// 1 when year is a Gregorian leap year, else 0.
int is_leap_year(int year);

// Month (1-12) and day of month of a day of year (1 = 1 January).
void day_of_year_to_date(int day_of_year, int year, int* month, int* day);

// Field splitter in the manner of strtok, but consecutive delimiters give
// empty fields and nothing is trimmed. Given text, it starts on it; given
// nullptr, it continues after the previous field. Returns nullptr once the
// last field has been returned. Not re-entrant: one position per program.
char* split_field(char* text, const char* delimiter);

// Converts the export at input_path; messages go to out. Returns the exit status (always 0).
int convert(const char* input_path, std::FILE* out);

}  // namespace stationconv
