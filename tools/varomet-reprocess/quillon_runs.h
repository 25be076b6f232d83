// Running the built quillon in batch mode on scratch stations, several at
// a time.
//
// quillon builds every path from its own executable's folder, so each
// scratch station holds a hard link to the program (a copy where the link
// is refused, e.g. across file systems) beside its settings, calibration,
// reference data and raw files. quillon ends every batch run with a
// 5-second pause; a station whose raw files have all gone to its archive has
// finished its work, so its slot is given to the next station while its
// process sleeps out the pause: the pauses overlap the work instead of
// adding up.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "records/error.h"

namespace reprocess {

struct ScratchRun {
    std::filesystem::path folder;       // the scratch station, laid out
    std::vector<std::string> rawFiles;  // its raw file names
    std::filesystem::path log;          // quillon's console output (outside the folder)
};

// Links (or copies) program to folder/quillon.
records::MaybeError PlaceProgram(const std::filesystem::path& program, const std::filesystem::path& folder);

// Runs folder/quillon of every run, at most jobs working at once, each with
// QUILLON_THREADS=threads and standard input from /dev/null; waits for all.
// Fails when a run could not be started or left a raw file unprocessed
// (the failure quotes the first "ERROR:" line of its log).
records::MaybeError RunAll(const std::vector<ScratchRun>& runs, unsigned jobs, unsigned threads);

}  // namespace reprocess
