#include "batch/batch_rows.h"

#include <deque>
#include <future>
#include <memory>
#include <optional>

namespace batch {

namespace {

// The row drivers' ozone-climatology site index: one site per run.
constexpr std::int64_t kCurrentVMET = 0;

// Rows in flight per worker: one being solved and one waiting, so that no
// worker idles while the batch's thread writes the files of the rows before;
// a row in flight holds about 0.4 MB (its spectra and spectrum file text).
constexpr std::size_t kRowsInFlightPerWorker = 2;

struct RowJob {
    records::RawData raw;
    retrieval::RowResult result;
    std::optional<outputs::PreparedSpectrum> spectrum;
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

records::MaybeError SolveRowsInTurn(raw_input::RawDataReader& reader, std::size_t rows, const RowSetting& setting,
                                      records::ProcessedData& run, console::ProgressBar& bar, const TakeRow& take) {
    const bool direct = records::IsDirectInstrument(setting.calibration.SerialNumber);
    records::RawData raw;
    for (std::size_t r = 0; r < rows; ++r) {
        bar.Increment();
        if (auto error = reader.Next(raw)) return error;
        const auto outcome =
            direct ? retrieval::ProcessDirectRawData(raw, setting.calibration, setting.location, run, kCurrentVMET)
                   : retrieval::ProcessGlobalRawData(raw, setting.calibration, setting.location, run, kCurrentVMET);
        if (outcome.error) return outcome.error;
        if (auto error = take(outcome, nullptr)) return error;
    }
    return std::nullopt;
}

records::MaybeError SolveRowsSideBySide(raw_input::RawDataReader& reader, std::size_t rows,
                                          const RowSetting& setting, WorkQueue& workers,
                                          records::ProcessedData& run, console::ProgressBar& bar, const TakeRow& take) {
    const std::int64_t serial = setting.calibration.SerialNumber;
    const bool direct = records::IsDirectInstrument(serial);
    const std::size_t window = kRowsInFlightPerWorker * (workers.Threads() > 0 ? workers.Threads() : 1);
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
            j->solved = workers.Submit([j, &setting, serial] {
                j->result = retrieval::SolveRow(j->raw, setting.calibration, setting.location, kCurrentVMET);
                if (j->result.outcome.available && !j->result.outcome.error) {
                    j->spectrum = outputs::PrepareSpectrumData(j->result.fields, serial);
                }
            });
            jobs.push_back(std::move(job));
        }
        if (jobs.empty()) return readFailure;

        RowJob& job = *jobs.front();
        job.solved.get();
        bar.Increment();
        if (job.result.outcome.error) return job.result.outcome.error;
        const retrieval::RowOutcome outcome = job.result.outcome;
        retrieval::ApplyRowResult(std::move(job.result), direct, run);
        if (auto error = take(outcome, job.spectrum ? &*job.spectrum : nullptr)) return error;
        jobs.pop_front();
    }
}

}  // namespace batch
