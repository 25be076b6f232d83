// Where the row uncertainties (uncertainty/uncertainty_budget.h) go in the
// NetCDF day: variables <name>_standard_error beside the values they belong
// to, linked from them by ancillary_variables and named with the CF
// standard-name modifier "standard_error" where the value has a standard name
// (CF 1.8 section 3.3, appendix C).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "netcdf/netcdf_file.h"
#include "uncertainty/uncertainty_budget.h"

namespace netcdf {

class UncertaintyVariables {
public:
    // In define mode: one standard-error variable per value the instrument
    // retrieves, found among the summary's variables by their catalogue
    // column (header and vars side by side), and the Angstrom exponent's
    // (angstromVar, -1: none).
    void Define(NcFile& f, int timeDim, const std::vector<std::string>& header, const std::vector<int>& vars,
                int angstromVar, bool direct);
    // In data mode: the day's rows.
    void Put(NcFile& f, const std::vector<uncertainty::RowUncertainty>& rows) const;

private:
    // Variable and what it holds: 0-5 AOD at kSummaryAodWavelengthsNm, 6 Angstrom
    // exponent, 7 water, 8 irradiance.
    std::vector<std::pair<int, int>> vars_;
};

}  // namespace netcdf
