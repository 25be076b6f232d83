// The rows of one raw data file through the row driver of the instrument's
// kind, handed on one by one in file order with the run's result record as
// the row left it.
//
// In turn: each row is read and solved on the batch's own thread, the row
// driver filling the run's record in place. Side by side: the batch's thread
// reads rows ahead, workers solve each on a record of its own and make its
// spectrum file's text ready, and the batch's thread applies them to the
// run's record in file order (ApplyRowResult), so the record, the summary and
// the files come out as in turn. At most a window of rows is in flight.
#pragma once

#include <cstddef>
#include <functional>

#include "raw_input/raw_data_file.h"
#include "console/progress_bar.h"
#include "outputs/spectrum_file.h"
#include "batch/work_queue.h"
#include "retrieval/row_processing.h"
#include "records/error.h"
#include "records/records.h"

namespace batch {

struct RowSetting {
    const records::Calibration& calibration;
    const records::GeoLocation& location;
};

// Called for each row in file order, after the run's record holds the row;
// spectrum is the row's spectrum file made ready by a worker, or null (then
// the row's spectrum, if any, is still to be made from the record). A
// failure it returns ends the rows.
using TakeRow = std::function<records::MaybeError(const retrieval::RowOutcome& outcome,
                                                    const outputs::PreparedSpectrum* spectrum)>;

// Both advance bar by one per row and return the first failure in row
// order: of reading a row, of its row driver, or of take.
records::MaybeError SolveRowsInTurn(raw_input::RawDataReader& reader, std::size_t rows, const RowSetting& setting,
                                      records::ProcessedData& run, console::ProgressBar& bar, const TakeRow& take);

records::MaybeError SolveRowsSideBySide(raw_input::RawDataReader& reader, std::size_t rows,
                                          const RowSetting& setting, WorkQueue& workers,
                                          records::ProcessedData& run, console::ProgressBar& bar, const TakeRow& take);

}  // namespace batch
