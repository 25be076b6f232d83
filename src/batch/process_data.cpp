#include "batch/process_data.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <variant>
#include <vector>

#include "batch/batch_rows.h"
#include "batch/batch_threads.h"
#include "host/usable_cpus.h"
#include "batch/work_queue.h"
#include "console/logger.h"
#include "console/progress_bar.h"
#include "file_safety/archive.h"
#include "file_safety/executable_folder.h"
#include "file_safety/folder_search.h"
#include "file_safety/stale_temporaries.h"
#include "file_safety/station_lock.h"
#include "outputs/spectrum_file.h"
#include "outputs/summary_file.h"
#include "outputs/summary_stream.h"
#include "outputs/summary_table.h"
#include "raw_input/raw_data_file.h"
#include "retrieval/row_processing.h"
#include "spectra_file/day_spectra.h"
#include "spectra_file/day_spectra_file.h"

namespace batch {

namespace {

// The row drivers' ozone-climatology site index: one site per run.
constexpr std::int64_t kCurrentVMET = 0;

// Steps after the rows that advance the bar: summary, archive, completion.
constexpr std::int64_t kStepsAfterRows = 3;

// "%3d" / "%4d": right-aligned in the instrument's serial width, filled with spaces.
std::string rightAligned(const instrument::Instrument& instrument) {
    char text[32];
    std::snprintf(text, sizeof text, "%*lld", instrument.serialDigits, static_cast<long long>(instrument.serial));
    return text;
}

void printLine(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

records::MaybeError fail(const records::Error& error, std::source_location where = std::source_location::current()) {
    console::Error.Println(error.text, where);
    return error;
}

// The line of a raw file that is not archived this time.
void printStays(const std::string& name, const std::string& why) {
    printLine(name + " " + why + "; it stays in place and the next run processes it whole.");
}

// Whether the raw file changed since the reader opened it; if so, says so.
bool staysIfChanged(const std::string& path, const std::string& name, const raw_input::RawDataReader& reader) {
    if (reader.descriptor() < 0) return false;
    auto changed = file_safety::ChangedSince(path, reader.identity());
    if (!changed) {
        const auto now = file_safety::IdentityOf(reader.descriptor());
        if (now) changed = file_safety::DescribeChange(reader.identity(), *now);
    }
    if (!changed) return false;
    printStays(name, "changed while it was processed (" + *changed + ")");
    return true;
}

// What every file of a run shares.
struct Batch {
    std::filesystem::path folder;
    const forward_model::RowContext& context;
    WorkQueue& workers;  // none: rows solved in turn on this thread
    SpectrumOutput output;
};

// The daily-file rows of one raw file, by clock date (year, month, day), as
// float32: a direct row takes 60 kB.
using DailyRows = std::map<std::array<std::int64_t, 3>, std::vector<spectra_file::SpectraRow>>;

// Takes a row's daily-file row (or its failure) into days.
records::MaybeError addDailyRow(DailyRows& days, const records::ProcessedData& row,
                                std::variant<spectra_file::SpectraRow, records::Error>& ready) {
    if (auto* error = std::get_if<records::Error>(&ready)) return *error;
    const auto& t = row.Timestamp;
    days[{t.Year(), t.Month(), t.Day()}].push_back(std::move(std::get<spectra_file::SpectraRow>(ready)));
    return std::nullopt;
}

// Each daily spectra file the raw file touched, merged with the rows it
// holds and replaced whole.
records::MaybeError storeDailyFiles(const Batch& batch, DailyRows& days) {
    const instrument::Instrument& instrument = batch.context.instrument;
    for (auto& [date, rows] : days) {
        const auto path = spectra_file::DaySpectraPath(batch.folder, date[0], date[1], date[2], instrument);
        if (auto error = spectra_file::StoreDaySpectra(path, std::move(rows), instrument)) return error;
    }
    return std::nullopt;
}

// One raw data file from reading to archive.
records::MaybeError processFile(const Batch& batch, const std::string& name) {
    const instrument::Instrument& instrument = batch.context.instrument;
    const std::string path = (batch.folder / name).string();
    // The one place the raw file is opened. It is read twice through this
    // handle: checked whole first (a bad row refuses the file before anything
    // is written), then row by row into the solver, so that no more than a
    // window of rows is ever held.
    raw_input::RawDataReader reader(path, instrument.kind);
    const auto checked = reader.Check();
    if (auto* error = std::get_if<records::Error>(&checked)) {
        if (staysIfChanged(path, name, reader)) return std::nullopt;
        return fail(*error);
    }
    const std::size_t rows = std::get<std::size_t>(checked);

    printLine("Processing file:  " + name);
    console::ProgressBar bar(static_cast<std::int64_t>(rows) + kStepsAfterRows);
    bar.Start();

    outputs::SummaryStream summary(batch.folder, instrument);
    summary.Add(outputs::SummaryHeader(instrument));
    // A file without data rows dates its summary 0-00-00.
    std::int64_t year = 0;
    std::int64_t month = 0;
    std::int64_t day = 0;
    DailyRows days;
    const TakeRow takeRow = [&](const retrieval::RowOutcome& outcome, const records::ProcessedData& row,
                                const ReadySpectrum& spectrum) -> records::MaybeError {
        year = row.Timestamp.Year();
        month = row.Timestamp.Month();
        day = row.Timestamp.Day();
        summary.Add(outputs::SummaryRow(row, outcome.available, instrument));
        if (spectrum.daily != nullptr) return addDailyRow(days, row, *spectrum.daily);
        if (spectrum.csv == nullptr) return std::nullopt;
        // The bar's line ends before the line holding 1 of a failed write.
        return outputs::StorePreparedSpectrum(*spectrum.csv, [&bar] { bar.Stop(); });
    };
    const auto rowFailure = SolveRows(reader, rows, batch.context, batch.workers, bar, batch.output, takeRow);
    if (rowFailure) {
        bar.Stop();
        // A file cut short or rewritten under the reader fails to read as it
        // did when it was checked: that is the change, not a fault of the file.
        if (staysIfChanged(path, name, reader)) return std::nullopt;
        return fail(*rowFailure);
    }

    bar.Increment();
    auto error = summary.Finish(year, month, day);
    if (!error) error = storeDailyFiles(batch, days);
    if (error) {
        bar.Stop();
        return fail(*error);
    }
    bar.Increment();
    // Checked and moved through the descriptor the rows were read from, so
    // that no row added or changed since the read is archived unprocessed.
    const auto archived = file_safety::putFiletoArchinve(name, reader.descriptor(), reader.identity());
    if (archived.staysBecause) {
        bar.Stop();
        printStays(name, *archived.staysBecause);
        return std::nullopt;
    }
    if (archived.error) {
        bar.Stop();
        return fail(*archived.error);
    }
    bar.Increment();
    bar.Finish();
    printLine("File Complete");
    return std::nullopt;
}

// Under the lock no other run writes here: a temporary file of quillon's
// naming is one an earlier run left when it was killed.
void removeStaleTemporaries(const std::filesystem::path& folder, const instrument::Instrument& instrument) {
    const auto summaries = outputs::SummaryFilePath(folder, 0, 0, 0, instrument).parent_path();
    file_safety::RemoveStaleTemporaries(summaries);
    file_safety::RemoveStaleTemporaries(folder / "archive");
    std::error_code ec;
    const auto spectra = summaries.parent_path() / "spectra";
    file_safety::RemoveStaleTemporaries(spectra);  // the daily spectra files' own
    for (std::filesystem::directory_iterator day(spectra, ec), end; !ec && day != end; day.increment(ec)) {
        if (day->is_directory(ec) && !day->is_symlink(ec)) file_safety::RemoveStaleTemporaries(day->path());
    }
}

}  // namespace

std::string RawDataPattern(const instrument::Instrument& instrument) {
    return "*_VMET_Raw_Data_SN" + rightAligned(instrument) + ".csv";
}

records::MaybeError ProcessData(const station::UserSettings& settings, const records::Calibration& calibration,
                                const instrument::Instrument& instrument,
                                const reference_data::ReferenceTables& tables) {
    const std::filesystem::path& folder = file_safety::ExecutableFolder();
    auto lock = file_safety::LockStationFolder(folder);
    if (auto* error = std::get_if<records::Error>(&lock)) return fail(*error);
    removeStaleTemporaries(folder, instrument);
    // The pattern is matched against the names inside the folder only, so
    // wildcard characters in the folder's own path are taken literally.
    auto found = file_safety::FindFiles(folder, RawDataPattern(instrument));
    if (auto* error = std::get_if<records::Error>(&found)) return fail(*error);
    const auto& names = std::get<std::vector<std::string>>(found);
    if (names.empty()) {
        printLine("There is no raw data for the Varomet SN" + rightAligned(instrument) +
                  ". Please place it in the main file directory.");
        return std::nullopt;
    }

    const auto threads = BatchThreads(std::getenv("QUILLON_THREADS"), host::UsableCpusOfThisProcess());
    if (threads.notice) printLine(*threads.notice);
    // One set of workers for the whole run; none when rows are solved in turn.
    WorkQueue workers(threads.threads > 1 ? threads.threads : 0);

    const records::GeoLocation location = station::GeoLocationOf(settings);
    const forward_model::RowContext context{instrument, tables, calibration, location, kCurrentVMET};
    const SpectrumOutput output = settings.DailySpectraFile != 0 ? SpectrumOutput::DailyFile : SpectrumOutput::CsvFiles;
    const Batch batch{folder, context, workers, output};
    for (const auto& name : names) {
        if (auto error = processFile(batch, name)) return error;
    }
    return std::nullopt;
}

}  // namespace batch
