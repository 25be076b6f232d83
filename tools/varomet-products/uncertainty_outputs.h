// Where the row uncertainties (uncertainty_budget.h) go: NetCDF variables
// <name>_standard_error beside the values they belong to, linked from them
// by ancillary_variables and named with the CF standard-name modifier
// "standard_error" where the value has a standard name (CF 1.8 section 3.3,
// appendix C); and columns "SE <column>" of the screened CSV.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "netcdf_file.h"
#include "uncertainty_budget.h"

namespace products {

class UncertaintyVariables {
public:
    // In define mode: one standard-error variable per value the instrument
    // retrieves, found among the summary's variables by name (header and
    // vars side by side), and the Angstrom exponent's (angstromVar, -1: none).
    void Define(NcFile& f, int timeDim, const std::vector<std::string>& header, const std::vector<int>& vars,
                int angstromVar, bool direct);
    // In data mode: the day's rows.
    void Put(NcFile& f, const std::vector<RowUncertainty>& rows) const;

private:
    // Variable and what it holds: 0-5 AOD at kAodWavelengths, 6 Angstrom
    // exponent, 7 water, 8 irradiance.
    std::vector<std::pair<int, int>> vars_;
};

// The screened CSV's standard-error columns, after its last column: their
// header cells and one row's cells, each preceded by a comma (empty cells
// where the value is missing or the instrument does not retrieve it).
std::string UncertaintyCsvHeader(bool direct);
std::string UncertaintyCsvCells(const RowUncertainty& u);

}  // namespace products
