// The rows of one raw data file through the row driver of the instrument's
// kind, handed on one by one in file order.
//
// The batch's thread reads rows ahead; the workers solve each on a record of
// its own and make its spectrum file's text ready (with no workers, a row is
// solved as it is read, on the batch's thread); the batch's thread hands the
// rows on in file order, so the summary and the files come out the same for
// every thread count. At most a window of rows is in flight.
#pragma once

#include <cstddef>
#include <functional>

#include "batch/work_queue.h"
#include "console/progress_bar.h"
#include "outputs/spectrum_file.h"
#include "raw_input/raw_data_file.h"
#include "records/error.h"
#include "records/records.h"
#include "retrieval/row_processing.h"

namespace batch {

// Called for each row in file order with the row's own result record;
// spectrum is the row's spectrum file made ready, or null when the row
// produced none. A failure it returns ends the rows.
using TakeRow = std::function<records::MaybeError(const retrieval::RowOutcome& outcome,
                                                    const records::ProcessedData& row,
                                                    const outputs::PreparedSpectrum* spectrum)>;

// Advances bar by one per row and returns the first failure in row order:
// of reading a row, of its row driver, or of take.
records::MaybeError SolveRows(raw_input::RawDataReader& reader, std::size_t rows,
                              const forward_model::RowContext& context, WorkQueue& workers, console::ProgressBar& bar,
                              const TakeRow& take);

}  // namespace batch
