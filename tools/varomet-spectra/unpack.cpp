/*
 * Turns each daily spectra file below a station back into one CSV per row, and removes the daily
 * file as the last step. Unpack walks the spectra folders and hands each day found there to
 * unpackDay, which returns an error or nothing; that result becomes one line in the report. Within
 * a day the order matters: write, flush, read back, compare, unlink. An error at one of the steps
 * before the unlink returns early, with the daily file still in place and the CSVs written so far
 * left behind.
 */
#include "unpack.h"

#include <fcntl.h>
#include <unistd.h>

#include <set>
#include <system_error>
#include <variant>

#include "file_safety/input_file.h"
#include "file_safety/make_folders.h"
#include "file_safety/replace_file.h"
#include "file_safety/stale_temporaries.h"
#include "outputs/spectrum_file.h"
#include "spectra_file/day_spectra_file.h"
#include "spectrum_csv.h"
#include "station_spectra.h"

namespace varomet_spectra {

namespace {

// The text stays in memory for the whole day, because the read-back after the flush is compared
// with it.
struct Written {
    std::filesystem::path path;
    std::string text;
};

// Flushes the file system that holds folder (every CSV just written) to disk.
records::MaybeError syncFileSystem(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return records::OsError("open", folder, errno);
    const int status = ::syncfs(fd);
    // Saved before close, which may itself change errno.
    const int err = errno;
    ::close(fd);
    if (status != 0) return records::OsError("sync", folder, err);
    return std::nullopt;
}

// Writes the CSV unless the same bytes are there already; an existing file
// with other bytes is refused.
records::MaybeError writeCsv(const Written& csv) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as present and goes to
    // the read that refuses links, not to the write.
    if (std::filesystem::exists(std::filesystem::symlink_status(csv.path, ec))) {
        auto there = file_safety::ReadRegularFile(csv.path, kMaxCsvBytes, "a spectrum file", file_safety::Links::Refuse);
        if (auto* error = std::get_if<records::Error>(&there)) return *error;
        // Lets a day that failed halfway be run again: the CSVs it already wrote match and are
        // passed over.
        if (std::get<std::string>(there) == csv.text) return std::nullopt;
        return records::Error{csv.path.string() + ": already there with other content; not overwritten"};
    }
    if (auto error = file_safety::MakeFoldersFor(csv.path)) return error;
    return file_safety::ReplaceFile(csv.path, csv.text);
}

records::MaybeError unpackDay(const std::filesystem::path& station, const DayKey& day, std::string_view kindWord,
                              const std::filesystem::path& daily) {
    auto described = InstrumentOf(day, kindWord);
    if (auto* error = std::get_if<records::Error>(&described)) return *error;
    const auto& instrument = std::get<instrument::Instrument>(described);
    const auto columns = outputs::BatchSpectrumColumns(instrument);
    // Checked before any CSV is written: the path rebuilt from the day and the instrument must
    // equal the one found.
    if (spectra_file::DaySpectraPath(station, day.year, day.month, day.day, instrument) != daily)
        return records::Error{daily.string() + ": not the name quillon gives this day's daily spectra file"};
    auto read = spectra_file::ReadDaySpectra(daily, columns);
    if (auto* error = std::get_if<records::Error>(&read)) return *error;
    std::vector<Written> written;
    std::set<std::filesystem::path> folders;
    for (const auto& row : std::get<spectra_file::DaySpectra>(read).rows) {
        auto text = spectra_file::SpectrumCsvText(row, columns);
        if (auto* error = std::get_if<records::Error>(&text)) return records::Error{daily.string() + ": " + error->text};
        records::ProcessedData stamp;
        stamp.Timestamp = spectra_file::ClockTime(row.clockSeconds);
        // The path comes from the row's clock time. If two rows of a day give the same path, the
        // second meets the first one's CSV in writeCsv: equal bytes pass, different bytes fail the
        // day.
        written.push_back({outputs::SpectrumFilePath(station, stamp, instrument), std::move(std::get<std::string>(text))});
        if (auto error = writeCsv(written.back())) return error;
        folders.insert(written.back().path.parent_path());
    }
    // The set holds each parent folder once, so 300 rows in one folder cost one round of syncing,
    // not 300.
    for (const auto& folder : folders) {
        if (auto error = syncFileSystem(folder)) return error;
        if (auto error = file_safety::SyncFolder(folder)) return error;
    }
    // Covers the CSVs that were already there as well, since they too were added to written.
    for (const auto& csv : written) {
        auto back = file_safety::ReadRegularFile(csv.path, kMaxCsvBytes, "a spectrum file", file_safety::Links::Refuse);
        if (auto* error = std::get_if<records::Error>(&back)) return *error;
        if (std::get<std::string>(back) != csv.text)
            return records::Error{csv.path.string() + ": reads back other bytes than were written"};
    }
    if (::unlink(daily.c_str()) != 0) return records::OsError("remove", daily, errno);
    return file_safety::SyncFolder(daily.parent_path());
}

}  // namespace

RunReport Unpack(const std::filesystem::path& station) {
    RunReport report;
    for (const auto& folder : SpectraFolders(station)) {
        file_safety::RemoveStaleTemporaries(folder);
        // The kind is the name of the folder one level up: for a/b/c it is b.
        const std::string kindWord = folder.parent_path().filename().string();
        auto found = FindDailyFiles(folder);
        // A folder that cannot be listed costs one failure line, and the loop goes on with the
        // next folder.
        if (auto* error = std::get_if<records::Error>(&found)) {
            report.failures.push_back(error->text);
            continue;
        }
        for (const auto& [day, daily] : std::get<std::map<DayKey, std::filesystem::path>>(found)) {
            if (auto error = unpackDay(station, day, kindWord, daily)) {
                report.failures.push_back(DayName(day) + ": " + error->text + "; the daily file stays");
            } else {
                report.done.push_back(DayName(day) + ": the daily file unpacked into spectrum CSVs and removed");
            }
        }
    }
    return report;
}

}  // namespace varomet_spectra
