// The rows of one raw data file through the row driver of the instrument's
// kind, handed on one by one in file order.
//
// The batch's thread reads rows ahead; the workers solve each on a record of
// its own and make its spectrum ready for the file it goes to, the CSV's text
// or the daily spectra file's floats (with no workers, a row is
// solved as it is read, on the batch's thread); the batch's thread hands the
// rows on in file order, so the summary and the files come out the same for
// every thread count. At most a window of rows is in flight.
#pragma once

#include <cstddef>
#include <functional>
#include <variant>

#include "batch/work_queue.h"
#include "console/progress_bar.h"
#include "outputs/spectrum_file.h"
#include "raw_input/raw_data_file.h"
#include "records/error.h"
#include "records/records.h"
#include "retrieval/row_processing.h"
#include "spectra_file/day_spectra.h"

namespace batch {

// Where the rows' spectra go: a CSV per row, or the daily spectra file.
enum class SpectrumOutput { CsvFiles, DailyFile };

// A row's spectrum made ready: for CsvFiles its file (path and text), for
// DailyFile its daily-file row (or why it has none); both null when the row
// produced no spectrum.
struct ReadySpectrum {
    const outputs::PreparedSpectrum* csv = nullptr;
    std::variant<spectra_file::SpectraRow, records::Error>* daily = nullptr;
};

// Called for each row in file order with the row's own result record and
// its spectrum. A failure it returns ends the rows.
using TakeRow = std::function<records::MaybeError(const retrieval::RowOutcome& outcome,
                                                    const records::ProcessedData& row, const ReadySpectrum& spectrum)>;

// Advances bar by one per row and returns the first failure in row order:
// of reading a row, of its row driver, or of take.
records::MaybeError SolveRows(raw_input::RawDataReader& reader, std::size_t rows,
                              const forward_model::RowContext& context, WorkQueue& workers, console::ProgressBar& bar,
                              SpectrumOutput output, const TakeRow& take);

}  // namespace batch
