// The time zone of each spectrum row, which its CSV does not hold: from the
// daily summaries of the instrument (<kind>/daily summary files/, the column
// "Time zone (hr)", matched by the row's clock time stamp). A summary is
// dated by the last row of its raw file, so a day's rows are looked for in
// the summary of their own date and then in those of the following days.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <variant>

#include "instrument/instrument.h"
#include "records/error.h"

namespace varomet_spectra {

// Days after a row's date whose summaries are looked at.
inline constexpr int kSummaryDaysAfter = 7;

// The time zones (hours) of clocks (station clock seconds), from the
// summaries below station; fails naming the summary (and line) that cannot
// be read, or the first clock time no summary holds.
std::variant<std::map<std::int64_t, double>, records::Error> TimeZonesOf(const std::filesystem::path& station,
                                                                          const instrument::Instrument& instrument,
                                                                          const std::set<std::int64_t>& clocks);

}  // namespace varomet_spectra
