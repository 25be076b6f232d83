// The batch loop over every raw data file of the detected instrument.
//
// For each file beside the executable, in name order: check all its rows,
// run the row driver of the instrument kind on each, write a spectrum file
// for every row that produced one, then the file's daily summary, then move
// the raw file into the archive. The first failure ends the run; files
// completed before it stay completed and archived. The run holds the station
// folder's lock throughout (station_lock.h), and a raw file that changed
// after it was opened is not archived but left for the next run
// (file_identity.h).
//
// Rows are solved on the CPUs this process may use (host/usable_cpus.h), or on as
// many threads as the environment variable QUILLON_THREADS says (1: row after
// row on this thread); every count writes the same bytes.
#pragma once

#include <cstdint>
#include <string>

#include "instrument/instrument.h"
#include "records/error.h"
#include "records/records.h"
#include "reference_data/reference_data.h"
#include "station/user_settings.h"

namespace batch {

// The name pattern of the instrument's raw data files: "*_VMET_Raw_Data_SN"
// and the serial right-aligned in 3 (direct) or 4 (global) characters.
std::string RawDataPattern(const instrument::Instrument& instrument);

// Processes every raw data file beside the executable; reports its own failures.
records::MaybeError ProcessData(const station::UserSettings& settings, const records::Calibration& calibration,
                                const instrument::Instrument& instrument,
                                const reference_data::ReferenceTables& tables);

}  // namespace batch
