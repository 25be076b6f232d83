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

// Each row checked as the batch reader checks it (raw_input::CheckRawRow)
// and solved by the row driver of the instrument's kind on a record of its
// own, on a WorkQueue of threads workers (0: on the calling thread). The
// results in row order; a row driver's failure stays in its row's outcome.
std::vector<retrieval::RowResult> SolveRawRows(std::span<const records::RawData> rows,
                                               const forward_model::RowContext& context, std::size_t threads);

}  // namespace batch
