/*
 * Adds rows to a daily spectra file by rewriting it whole. StoreDaySpectra makes the folders,
 * reads the existing day, merges the new rows and passes the result to WriteDaySpectra, which
 * encodes into a temporary file and then renames it over the path. An error at one step ends the
 * sequence and is returned, so the rename is reached only after a successful encoding.
 */
#include "spectra_file/day_spectra_file.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <system_error>

#include "file_safety/input_file.h"
#include "file_safety/make_folders.h"
#include "file_safety/replace_file.h"
#include "spectra_file/netcdf_codec.h"

namespace spectra_file {

namespace {

// Free space below which a failed write is put down to a full disk.
constexpr unsigned long kFullBelowBytes = 1 << 20;

}  // namespace

std::variant<DaySpectra, records::Error> ReadDaySpectra(const std::filesystem::path& path,
                                                          outputs::SpectrumColumns columns) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    // A missing file is an empty day, so the first store of a day needs no special case.
    // symlink_status does not follow links: a dangling link is not taken for a missing file but
    // goes on to the read, which is told to refuse links.
    if (status.type() == std::filesystem::file_type::not_found) return DaySpectra{};
    auto bytes = file_safety::ReadRegularFile(path, kMaxFileBytes, "a daily spectra file", file_safety::Links::Refuse);
    if (auto* error = std::get_if<records::Error>(&bytes)) return *error;
    return DecodeDaySpectra(std::get<std::string>(bytes), columns, path);
}

records::MaybeError WriteDaySpectra(const std::filesystem::path& path, const DaySpectra& day,
                                      const instrument::Instrument& instrument) {
    auto temporary = file_safety::TemporaryFile::Beside(path);
    if (auto* error = std::get_if<records::Error>(&temporary)) return *error;
    auto& file = std::get<file_safety::TemporaryFile>(temporary);
    // The library reaches the temporary file through its descriptor, never by a name in the folder.
    const std::filesystem::path createAt = "/proc/self/fd/" + std::to_string(file.fd());
    if (auto error = EncodeDaySpectra(day, outputs::BatchSpectrumColumns(instrument), instrument.serial, createAt, path)) {
        // The HDF5 library says "HDF error" where a write found the disk full.
        struct statvfs space {};
        // Free space is available blocks times fragment size: 200 blocks of 4096 bytes are 819200,
        // below 1048576, so the hint is added. If fstatvfs fails, the error text stays as it was.
        if (::fstatvfs(file.fd(), &space) == 0 && space.f_bavail * space.f_frsize < kFullBelowBytes)
            error->text += " (No space left on device)";
        return error;
    }
    return file.RenameOver(file_safety::Durability::Synced);
}

records::MaybeError StoreDaySpectra(const std::filesystem::path& path, std::vector<SpectraRow> rows,
                                      const instrument::Instrument& instrument) {
    // Comes before the write because the temporary file is created beside path and needs its
    // folder.
    if (auto error = file_safety::MakeFoldersFor(path)) return error;
    auto older = ReadDaySpectra(path, outputs::BatchSpectrumColumns(instrument));
    // Stopping here keeps a file that could not be read from being replaced by the new rows alone.
    if (auto* error = std::get_if<records::Error>(&older)) return *error;
    return WriteDaySpectra(path, MergeRows(std::move(std::get<DaySpectra>(older)), std::move(rows)), instrument);
}

}  // namespace spectra_file
