// One processed day of a station: quillon's daily summary with what the
// products add per row (spectrum present, Angstrom exponent, air mass,
// quality flags, standard uncertainties).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reading/daily_summary.h"
#include "uncertainty/uncertainty_budget.h"

namespace products_day {

struct DaySeries {
    std::string date;  // YYYY-MM-DD, from the summary file's name
    reading::DailySummary summary;
    std::vector<bool> hasSpectrum;
    std::vector<double> angstrom;  // NaN: none
    std::vector<double> airMass;   // NaN: sun not above the horizon
    std::vector<std::uint32_t> flags;
    std::vector<uncertainty::RowUncertainty> uncertainty;  // standard uncertainties per row
    std::size_t spectrumFiles = 0;  // spectrum files read
    std::string processingLevel;    // the NetCDF processing_level (data_level.h)
    std::string calibrationOfDay;   // how a reprocessed day was calibrated; empty: the station's calibration
    std::vector<std::string> calibrationFilesOfDay;  // the calibration files of a reprocessed day
    std::string calibrationMonitor;  // the calibration monitor's text of the day; empty: none
    std::string calibrationNote;     // what the monitor found wrong with the calibration; empty: nothing
};

}  // namespace products_day
