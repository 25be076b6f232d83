// The calibration monitor's station file, written by varomet-products
// (with --level) into its output folder as calibration_monitor_SN<serial>.csv,
// one line per day in date order:
//   Date                       YYYY-MM-DD
//   Clear rows                 the rows of the day's own estimate (0: the day gave none)
//   Day <λ> nm (%)             the day's own estimate e = f_implied / f_used - 1 at each AOD
//                              wavelength of the summary (368 412 500 675 862 1024), in %
//   Day u <λ> nm (%)           its standard uncertainty, in %
//   Running <λ> nm (%)         the running estimate over the clear days around it, in %
//   Running u <λ> nm (%)       its standard uncertainty, in %
//   Clear days                 the clear days the running estimate took
//   Check                      "no estimate", "within", "off" (out of level 2.0),
//                              "unplaced" (a change lies around the day: out of level 2.0),
//                              followed by " beyond declared" when the declared
//                              calibration uncertainty does not cover the estimate
//   Change                     on the first clear day found off: the interval of the change
// Empty fields: no value. Numbers with 4 decimals.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "monitor/monitor_series.h"

namespace monitor {

std::string MonitorFileName(std::int64_t serial);

std::string MonitorFileText(const std::vector<MonitorDay>& days);

}  // namespace monitor
