/*
 * Packs the spectrum CSVs of one station, one instrument day at a time, and deletes them only
 * after proof that they can be recreated. Pack finds the days and hands each to packDay, which
 * parses the CSVs through readDay, merges them with the rows of the daily file, writes the result
 * and lets checkUnpacked compare the written file with the CSVs. Only then does removeCsvs run, so
 * the order of these steps is what protects the data. Errors travel up as values and end in the
 * report.
 */
#include "pack.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <system_error>
#include <variant>

#include "file_safety/input_file.h"
#include "file_safety/replace_file.h"
#include "file_safety/stale_temporaries.h"
#include "outputs/spectrum_file.h"
#include "spectra_file/day_spectra_file.h"
#include "spectrum_csv.h"
#include "station_spectra.h"
#include "time_zones.h"

namespace varomet_spectra {

namespace {

// Used for both the first read and the later comparison, so the two apply the same size limit and
// the same refusal of links.
std::variant<std::string, records::Error> readCsv(const std::filesystem::path& path) {
    return file_safety::ReadRegularFile(path, kMaxCsvBytes, "a spectrum file", file_safety::Links::Refuse);
}

// The name quillon gives the CSV of clock; a CSV under any other name (a
// serial not zero-filled as quillon fills it) is refused.
std::filesystem::path csvPathOf(const std::filesystem::path& station, std::int64_t clock,
                                const instrument::Instrument& instrument) {
    // Only the time stamp is set, since station, clock and instrument are what the name is built
    // from here.
    records::ProcessedData row;
    row.Timestamp = spectra_file::ClockTime(clock);
    return outputs::SpectrumFilePath(station, row, instrument);
}

// The day's CSV rows with their time zones.
std::variant<std::vector<spectra_file::SpectraRow>, records::Error> readDay(
    const std::filesystem::path& station, const std::vector<std::filesystem::path>& csvs,
    const instrument::Instrument& instrument) {
    const auto columns = outputs::BatchSpectrumColumns(instrument);
    std::vector<spectra_file::SpectraRow> rows;
    // Gathered so that the time zones can be looked up in one pass after the loop, not by reading
    // the summaries again for each CSV.
    std::set<std::int64_t> clocks;
    for (const auto& path : csvs) {
        auto text = readCsv(path);
        if (auto* error = std::get_if<records::Error>(&text)) return *error;
        auto row = ParseSpectrumCsv(std::get<std::string>(text), columns, path);
        if (auto* error = std::get_if<records::Error>(&row)) return *error;
        auto& parsed = std::get<spectra_file::SpectraRow>(row);
        // The clock time is the name's: "<YYYY-MM-DD>_<hh-mm-ss>_...".
        const std::string name = path.filename().string();
        // For "2021-06-15_09-30-05_..." the pieces at 0, 11, 14 and 17 give "2021-06-15 09:30:05".
        // The fixed offsets rely on FindSpectrumCsvs having accepted only names with this layout.
        auto stamp = records::DateTime::Parse(name.substr(0, 10) + " " + name.substr(11, 2) + ":" +
                                              name.substr(14, 2) + ":" + name.substr(17, 2));
        if (std::holds_alternative<records::Error>(stamp)) return records::Error{path.string() + ": no clock time in the name"};
        parsed.clockSeconds = spectra_file::ClockSeconds(std::get<records::DateTime>(stamp));
        // The whole path is compared, folder included, because unpacking has to put the text back
        // at the same place. It also rules out two CSVs with one clock time: a clock gives one
        // path, so two different paths cannot both match it.
        if (csvPathOf(station, parsed.clockSeconds, instrument) != path)
            return records::Error{path.string() + ": not the name quillon gives this row's spectrum file"};
        clocks.insert(parsed.clockSeconds);
        rows.push_back(std::move(parsed));
    }
    auto zones = TimeZonesOf(station, instrument, clocks);
    if (auto* error = std::get_if<records::Error>(&zones)) return *error;
    // The lookup with at() finds each clock, because TimeZonesOf returns an error when even one of
    // them has no zone.
    for (auto& row : rows) row.timeZone = std::get<std::map<std::int64_t, double>>(zones).at(row.clockSeconds);
    return rows;
}

// Every CSV read again and compared with the file on disk unpacked.
records::MaybeError checkUnpacked(const std::filesystem::path& daily, const std::vector<std::filesystem::path>& csvs,
                                  const std::vector<std::int64_t>& clocks, const instrument::Instrument& instrument) {
    const auto columns = outputs::BatchSpectrumColumns(instrument);
    // Read from disk instead of reusing the merged rows in memory, so the comparison covers what
    // was really written.
    auto read = spectra_file::ReadDaySpectra(daily, columns);
    if (auto* error = std::get_if<records::Error>(&read)) return *error;
    // Holds pointers into the rows of read, which must therefore stay alive and unchanged until
    // the loop ends.
    std::map<std::int64_t, const spectra_file::SpectraRow*> byClock;
    for (const auto& row : std::get<spectra_file::DaySpectra>(read).rows) byClock[row.clockSeconds] = &row;
    // clocks[i] must belong to csvs[i]. That holds because readDay appends one row per CSV in the
    // order given, and packDay copies the clocks in that order.
    for (std::size_t i = 0; i < csvs.size(); ++i) {
        const auto found = byClock.find(clocks[i]);
        if (found == byClock.end()) return records::Error{daily.string() + ": holds no row for " + csvs[i].string()};
        auto unpacked = spectra_file::SpectrumCsvText(*found->second, columns);
        if (auto* error = std::get_if<records::Error>(&unpacked)) return *error;
        // The CSV is read afresh, so one that changed after it was parsed fails the comparison and
        // is not deleted.
        auto original = readCsv(csvs[i]);
        if (auto* error = std::get_if<records::Error>(&original)) return *error;
        if (std::get<std::string>(original) != std::get<std::string>(unpacked))
            return records::Error{csvs[i].string() + ": unpacking " + daily.string() + " does not give it back byte for byte"};
    }
    return std::nullopt;
}

// To be called only once checkUnpacked has agreed. It stops at the first file that cannot be
// removed; those already removed are held by the daily file.
records::MaybeError removeCsvs(const std::vector<std::filesystem::path>& csvs) {
    for (const auto& path : csvs) {
        if (::unlink(path.c_str()) != 0) return records::OsError("remove", path, errno);
    }
    // Guards front() below, which needs at least one element.
    if (csvs.empty()) return std::nullopt;
    const auto folder = csvs.front().parent_path();
    // Flushes the removals to disk before the folder itself is tried.
    if (auto error = file_safety::SyncFolder(folder)) return error;
    std::error_code ec;
    std::filesystem::remove(folder, ec);  // only when empty
    return std::nullopt;
}

// Converts one day; returning early at any point before removeCsvs leaves the CSVs in place.
records::MaybeError packDay(const std::filesystem::path& station, const DayKey& day, std::string_view kindWord,
                            const std::vector<std::filesystem::path>& csvs) {
    auto described = InstrumentOf(day, kindWord);
    if (auto* error = std::get_if<records::Error>(&described)) return *error;
    const auto& instrument = std::get<instrument::Instrument>(described);
    auto rows = readDay(station, csvs, instrument);
    if (auto* error = std::get_if<records::Error>(&rows)) return *error;
    // Taken now because the rows are moved into MergeRows below, while checkUnpacked still needs
    // their clocks.
    std::vector<std::int64_t> clocks;
    for (const auto& row : std::get<std::vector<spectra_file::SpectraRow>>(rows)) clocks.push_back(row.clockSeconds);
    const auto daily = spectra_file::DaySpectraPath(station, day.year, day.month, day.day, instrument);
    std::error_code ec;
    // Has to be asked before the write, after which a daily file is there in either case. The
    // answer decides whether a failed check restores the old file or deletes the new one.
    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(daily, ec));
    auto older = spectra_file::ReadDaySpectra(daily, outputs::BatchSpectrumColumns(instrument));
    if (auto* error = std::get_if<records::Error>(&older)) return *error;
    // A real copy, since the merge consumes older; it is what gets written back if the check
    // fails.
    const spectra_file::DaySpectra before = std::get<spectra_file::DaySpectra>(older);
    auto merged = spectra_file::MergeRows(std::move(std::get<spectra_file::DaySpectra>(older)),
                                          std::move(std::get<std::vector<spectra_file::SpectraRow>>(rows)));
    if (auto error = spectra_file::WriteDaySpectra(daily, merged, instrument)) return error;
    if (auto error = checkUnpacked(daily, csvs, clocks, instrument)) {
        // The day stays as it was: the daily file it had, or none.
        if (existed) {
            if (auto restore = spectra_file::WriteDaySpectra(daily, before, instrument))
                return records::Error{error->text + "; and restoring the daily file failed: " + restore->text};
        } else if (::unlink(daily.c_str()) != 0) {
            return records::Error{error->text + "; and removing the new daily file failed: " + std::strerror(errno)};
        }
        return error;
    }
    return removeCsvs(csvs);
}

}  // namespace

// A failing day or folder is recorded and the loop goes on. Days come in the order of DayKey: by
// date, then by serial.
RunReport Pack(const std::filesystem::path& station) {
    RunReport report;
    for (const auto& folder : SpectraFolders(station)) {
        // Relies on the station lock: with no other run writing here, leftover temporary files
        // belong to nobody.
        file_safety::RemoveStaleTemporaries(folder);
        // The kind is the name of the parent folder: ".../Direct/spectra" gives "Direct", which
        // InstrumentOf compares with the serial.
        const std::string kindWord = folder.parent_path().filename().string();
        auto found = FindSpectrumCsvs(folder);
        if (auto* error = std::get_if<records::Error>(&found)) {
            report.failures.push_back(error->text);
            continue;
        }
        for (const auto& [day, csvs] : std::get<DayCsvs>(found)) {
            if (auto error = packDay(station, day, kindWord, csvs)) {
                report.failures.push_back(DayName(day) + ": " + error->text + "; its CSVs stay");
            } else {
                report.done.push_back(DayName(day) + ": " + std::to_string(csvs.size()) +
                                      " spectrum CSVs packed into the daily file and removed");
            }
        }
    }
    return report;
}

}  // namespace varomet_spectra
