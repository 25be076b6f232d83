// The products of one processed day: reads quillon's daily summary and the
// day's spectrum files, screens the series and writes
//   <output>/<YYYY-MM-DD>_VMET_SN<serial>.nc
//   <output>/<YYYY-MM-DD>_VMET_SN<serial>_screened.csv
// With a level (data_level.h) they are named
//   <output>/<YYYY-MM-DD>_VMET_SN<serial>_L<level>.nc and .csv
// and hold, from level 1.5 on, only the screened rows (nothing is written for
// a day without any). Each is written under a temporary name and renamed when complete, so a
// failed run leaves no half-written product.
#pragma once

#include <filesystem>
#include <string>
#include <variant>

#include "data_level.h"
#include "records/error.h"
#include "station.h"

namespace products {

struct DayWritten {
    std::filesystem::path netcdf, csv;  // empty when the summary holds no rows
    std::size_t rows = 0, screened = 0;
};

std::variant<DayWritten, records::Error> ProduceDay(const Station& station, const std::filesystem::path& summaryFile,
                                                      const std::filesystem::path& outputFolder,
                                                      const DayLevel* level = nullptr);

}  // namespace products
