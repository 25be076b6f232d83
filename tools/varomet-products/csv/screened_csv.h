// The screened daily CSV for spreadsheet users: UTC and local time, sun,
// broadband irradiance, AOD at the six summary wavelengths, Angstrom
// exponent, ozone, water vapour and the quality flags (0 = screened); units
// in the header, empty cells for missing values. The global instrument's
// aerosol, ozone and water cells stay empty.
#pragma once

#include <string>

#include "day/day_series.h"

namespace csv {

std::string ScreenedCsvText(const products_day::DaySeries& day, bool direct);

}  // namespace csv
