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

namespace products {

struct DayWritten {
    std::filesystem::path netcdf, csv;  // empty when the summary holds no rows
    std::size_t rows = 0, screened = 0;
};

// spectra false leaves the (time, wavelength) spectra out of the NetCDF file
// (the spectrum files are still read for the Angstrom exponent and the screening).
std::variant<DayWritten, records::Error> ProduceDay(const Station& station, const std::filesystem::path& summaryFile,
                                                      const std::filesystem::path& outputFolder, bool spectra = true);

}  // namespace products
