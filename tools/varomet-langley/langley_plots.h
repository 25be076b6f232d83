// The PNG plots of a calibration run, drawn by one gnuplot process:
// - langley_<date>_<morning|afternoon>.png for every half-day with an
//   accepted channel: per channel the log ratio against the regression's
//   abscissa, the points kept, the points the objective rejection removed,
//   and the fitted line with its factor (or why the channel was refused);
// - factor_<nm>nm.png per channel: the accepted factors (with their
//   uncertainties) against date, morning and afternoon apart.
#pragma once

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "langley_calibration.h"
#include "records/error.h"

namespace langley {

// The gnuplot script that draws every plot into folder.
std::string PlotScript(const std::vector<HalfDay>& days, const std::filesystem::path& folder);

// Writes the script into folder, runs gnuplot on it and removes it; returns
// the PNGs drawn. Fails when gnuplot cannot be run or reports an error.
std::variant<std::vector<std::filesystem::path>, records::Error> DrawPlots(const std::vector<HalfDay>& days,
                                                                             const std::filesystem::path& folder);

}  // namespace langley
