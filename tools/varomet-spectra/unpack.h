// unpack: the daily spectra files of a station back into per-row CSVs, byte
// for byte as quillon writes them. Per daily file: every row's CSV is
// written (an existing CSV of the same name must already hold the same
// bytes; it is never overwritten), the written CSVs are flushed to disk and
// read back and compared, and only then is the daily file removed. A file
// that fails stays and says why; the others go on.
#pragma once

#include <filesystem>

#include "pack.h"

namespace varomet_spectra {

// The caller holds the station lock.
RunReport Unpack(const std::filesystem::path& station);

}  // namespace varomet_spectra
