// Moving a processed raw data file into <executable folder>/archive/, so that
// the next run does not process it again.
//
// No step can lose a raw file or leave it in two places:
// - on one file system the move is a single rename(2), so a crash leaves the
//   file either in the station folder or in the archive;
// - only where the archive lies on another file system (EXDEV), or the raw
//   file is a symbolic link, is the file copied to a temporary name in the
//   archive, flushed, renamed into place, and the original name deleted
//   after that;
// - an archived file of the same name whose bytes differ (a logger that starts
//   a second file of the same day after the first was archived) is first
//   renamed to the next free numbered name, "<stem>.1.csv", "<stem>.2.csv",
//   ..., so the plain name always holds the latest file and the numbers count
//   up in the order of archiving. The numbered names end in ".N.csv", not in
//   "_SN<serial>.csv", so they never match the raw data pattern, even when put
//   back beside the executable. An identical archived file is simply replaced.
//
// No row is archived unread. The file is checked and moved as the file the
// run read, through the descriptor it read it from, not by its name alone:
// - it stays in place when another process has it open for writing (a logger
//   that keeps the day file open): a read lease (F_SETLEASE F_RDLCK) on the
//   read descriptor is granted only while no process has the file open for
//   writing; while it is held, a process that opens the file for writing or
//   truncates it waits until the lease is released, and the run sees that
//   (F_GETLEASE) and moves the file back;
// - it stays in place when it changed since it was read (its size, times or
//   inode), looked at before the move;
// - after the rename the file in the archive must still be the one read, with
//   the size and modification time it had: a file that took the raw name
//   between the look and the rename, or rows that arrived meanwhile, send it
//   back to the station folder (under its own name, or "unread-<n>-<name>"
//   where a new file took that name; that still matches the raw data pattern).
// Where the file system grants no leases (EINVAL on some network and FUSE file
// systems; EACCES for a raw file owned by another user without CAP_LEASE),
// the checks before and after the move still hold, but a writer that keeps
// the file open and writes only after the move writes into the archived file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "file_safety/file_identity.h"
#include "records/error.h"

namespace file_safety {

// The name under which the n-th earlier copy of an archived file is kept:
// "2021-06-15_VMET_Raw_Data_SN120.csv", 1 -> "2021-06-15_VMET_Raw_Data_SN120.1.csv".
std::string NumberedArchiveName(const std::string& filename, int n);

// What became of a raw file handed to the archive: archived (both empty),
// left in place for the next run, or a failure (the file is then in place,
// or in both places if only the deletion after a copy failed).
struct ArchiveOutcome {
    // Why the file stays: "changed while it was processed (it grew from 120
    // to 180 bytes)", "is open for writing in another process".
    std::optional<std::string> staysBecause;
    records::MaybeError error;
};

// Moves base/filename to base/archive/filename as described above, if it is
// still the file open as readFd (read-only) with identity `read`, taken when
// the run opened it.
ArchiveOutcome ArchiveReadFileIn(const std::filesystem::path& base, const std::string& filename, int readFd,
                                 const FileIdentity& read);

// The same for a file not read before: as it is now. A file that must stay
// is a failure.
records::MaybeError ArchiveFileIn(const std::filesystem::path& base, const std::string& filename);

// ArchiveReadFileIn in the executable's folder.
ArchiveOutcome putFiletoArchinve(const std::string& filename, int readFd, const FileIdentity& read);

}  // namespace file_safety
