// A reprocessed day's outputs moved from its scratch station into the
// output tree (output_tree.h).
//
// The day is taken only when quillon's summary of it holds every row the
// day was given; otherwise it fails, naming both counts, and the output
// keeps what it held. A remade day first removes the spectrum files of the
// rows of its earlier summary (a row left out now, or one that gives no
// spectrum with this calibration, leaves none behind); then its spectra (the
// spectrum CSVs, or the day's daily spectra file, which replaces or removes
// the earlier one) and last its summary are moved in.
#pragma once

#include <filesystem>

#include "instrument/instrument.h"
#include "output_tree.h"
#include "records/error.h"
#include "reprocess_plan.h"

namespace reprocess {

// A daily summary is some megabytes; more is not one.
inline constexpr std::uintmax_t kMaxSummaryBytes = 1ull << 30;

records::MaybeError CollectDay(const OutputTree& tree, const std::filesystem::path& scratchStation,
                               const PlannedFile& day, const instrument::Instrument& instrument);

}  // namespace reprocess
