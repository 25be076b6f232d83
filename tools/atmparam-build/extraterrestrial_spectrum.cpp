/*
 * Parses two-column spectrum text, skipping lines that do not start with two numbers, and bins it.
 */
#include "extraterrestrial_spectrum.h"

#include <sstream>
#include <string>
#include <vector>

#include "bin_average.h"

namespace atmparam {

std::optional<numeric::Table> ExtraterrestrialSpectrum(std::string_view e490Text) {
    std::istringstream file{std::string(e490Text)};
    std::vector<double> x, y;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        double um = 0, w_um = 0;
        if (line.empty() || line[0] == '#' || !(fields >> um >> w_um)) continue;
        // Micrometres to nanometres, so the density per wavelength shrinks: 0.5 and 1900 become
        // 500 and 1.9.
        x.push_back(um * 1000);
        y.push_back(w_um / 1000);
    }
    return BinAverage(x, y, 280, 4000);
}

}  // namespace atmparam
