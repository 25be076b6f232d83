// The products of one processed day: reads quillon's daily summary and the
// day's spectrum files, screens the series and writes
//   <output>/<YYYY-MM-DD>_VMET_SN<serial>.nc
//   <output>/<YYYY-MM-DD>_VMET_SN<serial>_screened.csv
// With a level (data_level.h) they are named
//   <output>/<YYYY-MM-DD>_VMET_SN<serial>_L<level>.nc and .csv
// and hold, from level 1.5 on, only the screened rows (nothing is written for
// a day without any).
// Each is written into a temporary file and renamed over its name when
// complete (product_files.h).
//
// A spectrum file that cannot be read costs its own row only (day_rows.h);
// the failure is named in the day's problems (the program ends with status
// 1). A day whose inputs did not change since its products
// were made is left as it is (day_state.h) unless remaking is forced.
#pragma once

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "levels/data_level.h"
#include "reading/station.h"
#include "records/error.h"
#include "uncertainty/uncertainty_budget.h"

namespace assembly {

struct DayWritten {
    std::filesystem::path netcdf, csv;  // empty when the summary holds no rows
    std::size_t rows = 0, screened = 0;
    bool unchanged = false;  // up to date: nothing was written
    std::vector<std::string> problems;  // rows that lost their spectrum, each named with its file and why
    std::vector<std::string> notes;     // rows without spectrum file, for the log
    std::vector<std::string> removed;   // the day's products at other levels, removed (other_levels.h)
};

// How a day is made: its data level (null: the products without level), whether
// products whose inputs did not change are made again, the uncertainty
// budget's inputs from outside the day (calibration uncertainty per channel,
// pressure uncertainty), and whether the (time, wavelength) spectra go into
// the NetCDF file (without them the spectrum files are still read for the
// Angstrom exponent and the screening).
struct DayOptions {
    const levels::DayLevel* level = nullptr;
    bool force = false;
    uncertainty::UncertaintyInputs uncertainty;
    bool spectra = true;
};

std::variant<DayWritten, records::Error> ProduceDay(const reading::Station& station,
                                                    const std::filesystem::path& summaryFile,
                                                    const std::filesystem::path& outputFolder,
                                                    const DayOptions& options = {});

}  // namespace assembly
