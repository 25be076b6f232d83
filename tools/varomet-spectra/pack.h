// pack: every day's spectrum CSVs of a station into daily spectra files.
//
// Per instrument day: the CSVs are read (each must be quillon's, header and
// fields) and given the time zone of their row from the daily summaries; a
// daily file already there is read and the CSV rows replace its rows of the
// same clock time; the file is written (temporary file, flushed to disk,
// renamed). Then every CSV is read again and compared, byte for byte, with
// the text unpacking the file on disk gives for it, under the same name; only
// when all agree are the day's CSVs removed (and its date folder when that is
// empty). A day that fails keeps every CSV and its daily file as it was (none,
// or the rows it held) and says why; the others go on.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace varomet_spectra {

struct RunReport {
    std::vector<std::string> done;      // one line per day
    std::vector<std::string> failures;  // one line per failed day or folder
};

// The caller holds the station lock.
RunReport Pack(const std::filesystem::path& station);

}  // namespace varomet_spectra
