// The simulator's input: a time series of atmospheric truth, one CSV row per
// measurement after a header line:
//   timestamp (YYYY-MM-DD hh:mm:ss, site clock), time zone (h), pressure (kPa),
//   ambient temperature (degC), AOD at 500 nm, Angstrom exponent, ozone (DU),
//   precipitable water [, grey cloud transmittance, 1 when left out]
// The water is in cm unless the header's eighth field says "(mm)" (e.g.
// "Water (mm)", the unit of quillon's outputs and the simulator's truth file).
#pragma once

#include <filesystem>
#include <variant>
#include <vector>

#include "forward_simulation.h"
#include "records/error.h"

namespace varometsim {

// Reads the truth rows; a malformed row fails with the file and line.
std::variant<std::vector<Truth>, records::Error> ReadTruthFile(const std::filesystem::path& path);

}  // namespace varometsim
