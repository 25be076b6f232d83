// Command mode hands its one result to the calling program: a spectrum file at
// the path named in the record (taken as given; no folders are made), and a
// result line on standard output. The path "-1" asks for no file.
//
// The direct writer writes the file or the line: the file when a path is given
// and a spectrum exists, the line only for "-1". The global writer writes the
// file when asked and a spectrum exists, and always the line. A file that
// cannot be written gives a line holding "1" and the failure, and no result line.
#pragma once

#include <string>

#include "records/error.h"
#include "records/records.h"

namespace command_mode {

// The direct result line without its line break: time stamp, zone, sun
// position, housekeeping, DNI, O3 (DU), H2O (mm), six AOD and six currents.
std::string DirectResultLine(const records::ProcessedData& processedData, bool spectrumAvailable);

// The global result line without its line break: time stamp, zone, sun
// position, housekeeping, GHI and nine currents (-1 for channels the
// instrument does not have).
std::string GlobalResultLine(const records::ProcessedData& processedData);

records::MaybeError WriteDirectoutput(const records::ProcessedData& processedData, bool spectrumAvailable,
                                        const std::string& output_file);
records::MaybeError WriteGlobaloutput(const records::ProcessedData& processedData, bool spectrumAvailable,
                                        const std::string& output_file);

}  // namespace command_mode
