// One day, one summary: a logger that closes its file and opens a new one
// during the day (or a day's file archived early and its later, longer
// version) leaves several raw files that date the same summary. The summary
// written last holds the rows of the earlier summary that it does not hold
// itself, so that no part of the day leaves the summary.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "records/error.h"

namespace outputs {

// An earlier summary of this size or more is refused rather than read: a day
// of rows logged every second is about 25 MB.
inline constexpr std::size_t kMaxEarlierSummaryBytes = std::size_t{256} << 20;

// earlier: the text of the summary file already at the name (name: its path,
// for messages); latest: the new summary's text, header line first.
// When both start with the same header line and some of earlier's rows have
// a time stamp (first field) that no row of latest has, returns the header
// and the union: those earlier rows and every row of latest, in the order of
// their time stamps; rows of equal time stamp keep their order (earlier's
// rows before latest's). Otherwise nothing: latest replaces earlier as it is
// (a rerun over the same raw file writes the same file). An earlier row
// whose time stamp is not "Y-MM-DD hh:mm:ss" fails, naming name and its line.
std::variant<std::optional<std::string>, records::Error> MergeEarlierSummary(std::string_view earlier,
                                                                               std::string_view latest,
                                                                               std::string_view name);

}  // namespace outputs
