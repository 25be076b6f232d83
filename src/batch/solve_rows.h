// Raw rows held in memory, solved on the work queue's threads: for a caller
// that has its rows already (the Python package) and wants each row's
// results as a batch run of quillon gives them.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "forward_model/row_context.h"
#include "records/records.h"
#include "retrieval/row_processing.h"

namespace batch {

// What quillon never takes for a reading, so that a caller's row holding it
// is refused rather than solved into a row without spectrum: a value that is
// not finite (NaN, infinite), a time zone outside -12 to +14 h, or a
// pressure that is neither within the plausibility test's 30 to 110 kPa nor
// -1 (not available; the reader's mark of an implausible row), most often a
// pressure in hPa or Pa. The text names the value; the caller names the row.
records::MaybeError CheckRowInputs(const records::RawData& row);

// Each row checked first by CheckRowInputs, whose failure is the row's
// outcome.error (the row is not solved; its fields stay empty), then as the
// batch reader checks it (raw_input::CheckRawRow)
// and solved by the row driver of the instrument's kind on a record of its
// own, on a WorkQueue of threads workers (0: on the calling thread). The
// results in row order; a row driver's failure stays in its row's outcome.
std::vector<retrieval::RowResult> SolveRawRows(std::span<const records::RawData> rows,
                                               const forward_model::RowContext& context, std::size_t threads);

}  // namespace batch
