#include "batch/batch_rows.h"

#include <deque>
#include <future>
#include <memory>
#include <optional>


namespace batch {

namespace {

// Rows in flight per worker: one being solved and one waiting, so that no
// worker idles while the batch's thread writes the files of the rows before;
// a row in flight holds about 0.4 MB (its spectra and spectrum file text, or
// 60 kB of daily-file floats).
constexpr std::size_t kRowsInFlightPerWorker = 2;

struct RowJob {
    raw_input::CheckedRow raw;
    retrieval::RowResult result;
    std::optional<outputs::PreparedSpectrum> spectrum;
    std::optional<std::variant<spectra_file::SpectraRow, records::Error>> daily;
    std::future<void> solved;
};

// The rows in flight; on every way out, the rows not yet started are dropped
// and the running ones finish before their jobs go away.
class RowWindow {
public:
    explicit RowWindow(WorkQueue& workers) : workers_(workers) {}
    ~RowWindow() {
        workers_.DropQueued();
        for (auto& job : jobs_) {
            if (job->solved.valid()) job->solved.wait();
        }
    }
    RowWindow(const RowWindow&) = delete;
    RowWindow& operator=(const RowWindow&) = delete;

    std::deque<std::unique_ptr<RowJob>>& jobs() { return jobs_; }

private:
    WorkQueue& workers_;
    std::deque<std::unique_ptr<RowJob>> jobs_;
};

}  // namespace

records::MaybeError SolveRows(raw_input::RawDataReader& reader, std::size_t rows,
                              const forward_model::RowContext& context, WorkQueue& workers, console::ProgressBar& bar,
                              SpectrumOutput output, const TakeRow& take) {
    const std::size_t window = workers.Threads() > 0 ? kRowsInFlightPerWorker * workers.Threads() : 1;
    RowWindow inFlight(workers);
    auto& jobs = inFlight.jobs();
    std::size_t read = 0;
    records::MaybeError readFailure;
    for (;;) {
        // Read ahead; a row that cannot be read fails after the rows before it.
        while (!readFailure && read < rows && jobs.size() < window) {
            auto job = std::make_unique<RowJob>();
            if (auto error = reader.Next(job->raw)) {
                readFailure = error;
                break;
            }
            ++read;
            RowJob* j = job.get();
            j->solved = workers.Submit([j, &context, output] {
                j->result = retrieval::SolveRow(j->raw, context);
                if (!j->result.outcome.available || j->result.outcome.error) return;
                if (output == SpectrumOutput::CsvFiles) {
                    j->spectrum = outputs::PrepareSpectrumData(j->result.fields, context.instrument);
                } else {
                    j->daily = spectra_file::SpectraRowOf(j->result.fields,
                                                          outputs::BatchSpectrumColumns(context.instrument));
                }
            });
            jobs.push_back(std::move(job));
        }
        if (jobs.empty()) {
            // The bar counts the row that could not be read.
            if (readFailure) bar.Increment();
            return readFailure;
        }

        RowJob& job = *jobs.front();
        job.solved.get();
        bar.Increment();
        const retrieval::RowOutcome outcome = job.result.outcome;
        if (outcome.error) return outcome.error;
        const ReadySpectrum spectrum{job.spectrum ? &*job.spectrum : nullptr, job.daily ? &*job.daily : nullptr};
        if (auto error = take(outcome, job.result.fields, spectrum)) return error;
        jobs.pop_front();
    }
}

}  // namespace batch
