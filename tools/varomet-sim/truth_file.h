// The simulator's input: a time series of atmospheric truth, one CSV row per
// measurement after a header line:
//   timestamp (YYYY-MM-DD hh:mm:ss, site clock), time zone (h), pressure (kPa),
//   ambient temperature (degC), AOD at 500 nm, Angstrom exponent, ozone (DU),
//   precipitable water [, cloud transmittance at 500 nm, 1 when left out
//   [, cloud exponent a: cloud optical depth ~ lambda^-a, 0 (grey) when left out
//   [, fine mode AOD at 500 nm, fine mode Angstrom exponent
//   [, coarse mode AOD at 500 nm, coarse mode Angstrom exponent
//   [, fine mode curvature, coarse mode curvature]]]]]
// that is 8, 9, 10, 12, 14 or 16 fields. The modes (aerosol_modes.h) add to
// the single law of fields 5 and 6 in optical depth; a day of two modes alone
// gives that law an AOD of 0. Mode optical depths are 0 or more.
// The water is in cm unless the header's eighth field says "(mm)" (e.g.
// "Water (mm)", the unit of quillon's outputs and the simulator's truth file).
#pragma once

#include <cstdint>
#include <filesystem>
#include <variant>
#include <vector>

#include "forward_simulation.h"
#include "records/error.h"

namespace varometsim {

// A truth file holds a row per simulated measurement: a year of minutes is
// about 30 MB.
inline constexpr std::uintmax_t kMaxTruthBytes = 256u << 20;

// The time zones of the world's civil clocks, hours east of UTC (UTC-12 at
// Baker Island to UTC+14 in the Line Islands).
inline constexpr double kMinTimeZoneHours = -12;
inline constexpr double kMaxTimeZoneHours = 14;

// Reads the truth rows (a regular file, opened without blocking, at most
// kMaxTruthBytes); a malformed row or a time zone outside
// kMinTimeZoneHours..kMaxTimeZoneHours fails with the file and line.
std::variant<std::vector<Truth>, records::Error> ReadTruthFile(const std::filesystem::path& path);

}  // namespace varometsim
