// The PNG plots of a calibration run, drawn by one gnuplot process:
// - langley_<date>_<morning|afternoon>.png for every half-day with an
//   accepted channel: per channel the log ratio against the regression's
//   abscissa, the points kept, the points the objective rejection removed,
//   and the fitted line with its factor (or why the channel was refused); a
//   channel without any point in the half-day is left out of its plot;
// - factor_<nm>nm.png per channel with an accepted factor: the accepted
//   factors (with their uncertainties) against date, morning and afternoon
//   apart.
//
// No path reaches gnuplot's text or a shell: gnuplot runs without a shell
// (posix_spawn) in a private folder made for the run (mkdtemp, mode 0700) and
// the script names only the PNGs' own names, made of dates and numbers. The
// PNGs are then renamed from there into the plot folder, which replaces
// anything planted at their names instead of writing through it.
#pragma once

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "langley_calibration.h"
#include "records/error.h"

namespace langley {

struct PlotScriptText {
    std::string script;               // draws into the working folder
    std::vector<std::string> pngs;    // the names it draws, in order
};

// The gnuplot script that draws every plot into gnuplot's working folder.
PlotScriptText PlotScript(const std::vector<HalfDay>& days);

// Draws the plots into folder as described above; returns the PNGs drawn.
// Fails when gnuplot cannot be run ("is gnuplot installed?") or reports an
// error (its own words). The caller holds the lock on the output folder:
// private folders that earlier runs killed before they ended left in folder
// are removed first.
std::variant<std::vector<std::filesystem::path>, records::Error> DrawPlots(const std::vector<HalfDay>& days,
                                                                             const std::filesystem::path& folder);

}  // namespace langley
