// The products of one processed day: reads quillon's daily summary and the
// day's spectrum files, screens the series and writes
//   <output>/<YYYY-MM-DD>_VMET_SN<serial>.nc
//   <output>/<YYYY-MM-DD>_VMET_SN<serial>_screened.csv
// Each is written under a temporary name and renamed when complete, so a
// failed run leaves no half-written product.
#pragma once

#include <filesystem>
#include <string>
#include <variant>

#include "records/error.h"
#include "station.h"
#include "uncertainty_budget.h"

namespace products {

struct DayWritten {
    std::filesystem::path netcdf, csv;  // empty when the summary holds no rows
    std::size_t rows = 0, screened = 0;
};

// inputs: the uncertainty budget's inputs from outside the day (calibration
// uncertainty per channel, pressure uncertainty).
std::variant<DayWritten, records::Error> ProduceDay(const Station& station, const std::filesystem::path& summaryFile,
                                                      const std::filesystem::path& outputFolder,
                                                      const UncertaintyInputs& inputs = {});

}  // namespace products
