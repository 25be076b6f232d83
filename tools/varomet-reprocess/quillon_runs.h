// Running the built quillon in batch mode on scratch stations, several at
// a time.
//
// quillon builds every path from its own executable's folder, so each
// scratch station holds a hard link to the program (a copy where the link
// is refused, e.g. across file systems) beside its settings, calibration,
// reference data and raw files. quillon ends every batch run with a
// 5-second pause, there for a console window that closes with it; a
// station whose raw files have all gone to its archive has finished its
// work, so its cores are given to the next station while its process
// sleeps out the pause, and once every station has printed its closing
// line the processes still pausing are ended: every output was written and
// closed before the last raw file was archived. Each quillon runs in a
// process group of its own and is killed by the kernel when this program
// dies (quillon_runs.cpp), so a killed reprocess leaves none running.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "records/error.h"

namespace reprocess {

struct ScratchRun {
    std::filesystem::path folder;       // the scratch station, laid out
    std::vector<std::string> rawFiles;  // its raw file names
    std::filesystem::path log;          // quillon's console output (outside the folder)
    std::size_t rows = 0;               // data rows of its raw files
};

// Links (or copies) program to folder/quillon.
records::MaybeError PlaceProgram(const std::filesystem::path& program, const std::filesystem::path& folder);

// Runs folder/quillon of every run, largest first, on at most jobs cores
// at once (a run's QUILLON_THREADS its share of the rows, see
// run_schedule.h), standard input from /dev/null; returns when all have
// finished. Fails when a run could not be started or left a raw file
// unprocessed (the failure quotes the first "ERROR:" line of its log).
records::MaybeError RunAll(const std::vector<ScratchRun>& runs, unsigned jobs);

// quillon's last line of a batch run, printed before its closing pause.
inline constexpr std::string_view kClosingLine = "All data has been processed, the application will close now.";

}  // namespace reprocess
