// The measurement record of command mode: one line of text on the command line.
//
// Direct layout ("d"):
//   YYYY-MM-DD hh:mm:ss,timezone,pressure,ambient T,inside T,inside humidity,V1..V6,output,calibration
// Global layout (anything else):
//   YYYY-MM-DD hh:mm:ss,timezone,ambient T,pressure,ambient humidity,inside T,inside humidity,C1..C9,output,calibration
// The trailing instruction text runs to the first blank; its first two
// comma-separated parts are the output path and the calibration path.
#pragma once

#include <span>
#include <string>

#include "records/error.h"
#include "records/records.h"

namespace command_mode {

struct RecordPaths {
    std::string output_file;       // "-1": the result line goes to standard output
    std::string calibration_file;  // taken as given (relative to the working directory)
    records::MaybeError error;
};

// Fills rawdata from the record text args[1]; args[0] is the run-mode argument
// ("d" selects the direct layout, anything else the global one). Items after
// the first mismatch of the layout stay 0. Fails when the timestamp cannot be
// formed (its text is also written to standard output as a plain line) and
// when the record does not name both paths.
RecordPaths GetRawData(std::span<const std::string> args, records::RawData& rawdata);

}  // namespace command_mode
