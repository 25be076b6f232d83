// What every solved or simulated row shares, as Python objects: the
// instrument's calibration (and the description built from it), the site and
// the reference tables loaded for that site and kind. Each is read once and
// then only read, so rows on several threads may share them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "forward_model/row_context.h"
#include "instrument/instrument.h"
#include "records/records.h"
#include "reference_data/reference_data.h"

namespace varometpy {

// A calibration file (VMET_Calibration_SN<serial>.json) with the
// description of its instrument.
struct InstrumentCalibration {
    records::Calibration calibration;
    instrument::Instrument instrument;
};

// Reads and checks the calibration file; throws std::runtime_error naming
// the file on a failure.
InstrumentCalibration ReadCalibration(const std::filesystem::path& path);

// The site: degrees north and east, metres above sea level.
struct Site {
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
};

// The site of a station's user_settings.ini; throws std::runtime_error on a failure.
Site ReadSite(const std::filesystem::path& path);

// atmParam.data loaded for the site and the calibration's kind of
// instrument. Held by a shared pointer: the tables are large and never copied.
struct Tables {
    reference_data::ReferenceTables tables;
    Site site;
    records::InstrumentKind kind = records::InstrumentKind::Direct;
};

// Throws std::runtime_error naming the file when it cannot be read, is not
// an atmParam.data or does not cover the site.
std::shared_ptr<Tables> LoadTables(const std::filesystem::path& path, const Site& site,
                                   const InstrumentCalibration& calibration);

// The row context of quillon's batch run for these inputs (the ozone
// climatology's site index 0, as batch mode uses). Throws std::invalid_argument
// when the tables were loaded for another site or another kind of instrument.
forward_model::RowContext ContextOf(const InstrumentCalibration& calibration, const Site& site, const Tables& tables,
                                records::GeoLocation& location);

// Site wall-clock time as nanoseconds since 1970-01-01T00:00:00 (numpy's
// datetime64[ns] without a zone) and back.
records::DateTime DateTimeFromNanoseconds(std::int64_t nanoseconds);
std::int64_t NanosecondsOf(const records::DateTime& t);

}  // namespace varometpy
