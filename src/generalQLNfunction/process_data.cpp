#include "generalQLNfunction/process_data.h"

#include <cstdio>
#include <filesystem>
#include <variant>
#include <vector>

#include "csvReader/raw_data_file.h"
#include "generalQLNfunction/archive.h"
#include "variables/executable_folder.h"
#include "generalQLNfunction/folder_search.h"
#include "generalQLNfunction/logger.h"
#include "generalQLNfunction/progress_bar.h"
#include "generalQLNfunction/station_lock.h"
#include "generalQLNfunction/spectrum_file.h"
#include "generalQLNfunction/summary_file.h"
#include "generalQLNfunction/summary_table.h"
#include "spectrumGenerator/row_processing.h"

namespace generalQLNfunction {

namespace {

// The row drivers' ozone-climatology site index: one site per run.
constexpr std::int64_t kCurrentVMET = 0;

// Steps after the rows that advance the bar: summary, archive, completion.
constexpr std::int64_t kStepsAfterRows = 3;

// "%3d" / "%4d": right-aligned, filled with spaces.
std::string rightAligned(std::int64_t serial) {
    char text[32];
    std::snprintf(text, sizeof text, variables::IsDirectInstrument(serial) ? "%3lld" : "%4lld",
                  static_cast<long long>(serial));
    return text;
}

void printLine(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

variables::MaybeError fail(const variables::Error& error, std::source_location where = std::source_location::current()) {
    Error.Println(error.text, where);
    return error;
}

// One raw data file from reading to archive.
variables::MaybeError processFile(const std::filesystem::path& folder, const std::string& name,
                                  const variables::GeoLocation& location, const variables::Calibration& calibration,
                                  variables::ProcessedData& processed) {
    const std::int64_t serial = calibration.SerialNumber;
    const bool direct = variables::IsDirectInstrument(serial);
    const std::string path = (folder / name).string();
    auto raw = direct ? csvReader::ReadCSVfile(path) : csvReader::ReadCSVGfile(path);
    if (raw.error) return fail(*raw.error);

    printLine("Processing file:  " + name);
    ProgressBar bar(static_cast<std::int64_t>(raw.rows.size()) + kStepsAfterRows);
    bar.Start();

    std::vector<CsvRow> summary{SummaryHeader(serial)};
    summary.reserve(raw.rows.size() + 1);
    // A file without data rows dates its summary 0-00-00.
    std::int64_t year = 0;
    std::int64_t month = 0;
    std::int64_t day = 0;
    for (const auto& row : raw.rows) {
        bar.Increment();
        variables::RawData copy = row;
        const auto outcome = direct
                                 ? spectrumGenerator::ProcessDirectRawData(copy, calibration, location, processed, kCurrentVMET)
                                 : spectrumGenerator::ProcessGlobalRawData(copy, calibration, location, processed, kCurrentVMET);
        if (outcome.error) {
            bar.Stop();
            return fail(*outcome.error);
        }
        year = processed.Timestamp.Year();
        month = processed.Timestamp.Month();
        day = processed.Timestamp.Day();
        summary.push_back(SummaryRow(processed, outcome.available, serial));
        if (outcome.available) {
            // The bar's line ends before the line holding 1 of a failed write.
            if (auto error = storeSpectrumData(processed, serial, [&bar] { bar.Stop(); })) {
                bar.Stop();
                return fail(*error);
            }
        }
    }

    bar.Increment();
    if (auto error = storeSummaryData(year, month, day, serial, summary)) {
        bar.Stop();
        return fail(*error);
    }
    bar.Increment();
    // Rows added or changed since the read would be archived unprocessed.
    if (auto changed = variables::ChangedSince(path, raw.identity)) {
        bar.Stop();
        printLine(name + " changed while it was processed (" + *changed +
                  "); it stays in place and the next run processes it whole.");
        return std::nullopt;
    }
    if (auto error = putFiletoArchinve(name)) {
        bar.Stop();
        return fail(*error);
    }
    bar.Increment();
    bar.Finish();
    printLine("File Complete");
    return std::nullopt;
}

}  // namespace

std::string RawDataPattern(std::int64_t serial) { return "*_VMET_Raw_Data_SN" + rightAligned(serial) + ".csv"; }

variables::MaybeError ProcessData(const UserSettings& settings, const variables::Calibration& calibration) {
    const std::int64_t serial = calibration.SerialNumber;
    const std::filesystem::path& folder = variables::ExecutableFolder();
    auto lock = LockStationFolder(folder);
    if (auto* error = std::get_if<variables::Error>(&lock)) return fail(*error);
    // The pattern is matched against the names inside the folder only, so
    // wildcard characters in the folder's own path are taken literally.
    auto found = FindFiles(folder, RawDataPattern(serial));
    if (auto* error = std::get_if<variables::Error>(&found)) return fail(*error);
    const auto& names = std::get<std::vector<std::string>>(found);
    if (names.empty()) {
        printLine("There is no raw data for the Varomet SN" + rightAligned(serial) +
                  ". Please place it in the main file directory.");
        return std::nullopt;
    }

    const variables::GeoLocation location = GeoLocationOf(settings);
    // One result record for the whole run: fields a row does not set keep an
    // earlier row's values, also across files.
    variables::ProcessedData processed;
    for (const auto& name : names) {
        if (auto error = processFile(folder, name, location, calibration, processed)) return error;
    }
    return std::nullopt;
}

}  // namespace generalQLNfunction
