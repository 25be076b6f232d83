// The instrument's raw data files: a header record, then one measurement per
// record. Direct files: timestamp, time zone (h), ambient temperature (degC),
// pressure (kPa), inside temperature (degC), humidity (%), V1..V6 (mV).
// Global files: timestamp, time zone, ambient temperature, pressure, ambient
// humidity, internal temperature, internal humidity, channels 1..9.
// Fields after the layout's last one are ignored.
#pragma once

#include <string>
#include <vector>

#include "variables/error.h"
#include "variables/file_identity.h"
#include "variables/records.h"

namespace csvReader {

struct RawRows {
    // One record per data row in file order. After a failure the rows before
    // the failing one are filled and the rest are empty.
    std::vector<variables::RawData> rows;
    variables::MaybeError error;
    // The file as it was opened for reading: archiving compares it with the
    // file as it is then, so that rows added later are never archived unread.
    variables::FileIdentity identity;
};

// Reads a direct-instrument raw data file (6 channels). Every record passes
// the plausibility test as it is read and keeps what the test changed.
RawRows ReadCSVfile(const std::string& filename);

// Reads a global-instrument raw data file (9 channels).
RawRows ReadCSVGfile(const std::string& filename);

}  // namespace csvReader
