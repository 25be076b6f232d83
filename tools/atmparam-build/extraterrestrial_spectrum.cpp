#include "extraterrestrial_spectrum.h"

#include <sstream>
#include <string>
#include <vector>

namespace atmparam {

std::optional<numeric::Table> ExtraterrestrialSpectrum(std::string_view e490Text) {
    std::istringstream file{std::string(e490Text)};
    std::vector<double> x, y;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        double um = 0, w_um = 0;
        if (line.empty() || line[0] == '#' || !(fields >> um >> w_um)) continue;
        x.push_back(um * 1000);
        y.push_back(w_um / 1000);
    }
    if (x.size() < 2 || x.front() > 279.5 || x.back() < 4000.5) return std::nullopt;
    // Integral of the curve from x[0] to nm.
    std::size_t seg = 0;
    double done = 0;  // integral up to x[seg]
    auto integral = [&](double nm) {
        while (seg + 1 < x.size() && x[seg + 1] <= nm) {
            done += 0.5 * (y[seg] + y[seg + 1]) * (x[seg + 1] - x[seg]);
            ++seg;
        }
        const double f = (nm - x[seg]) / (x[seg + 1] - x[seg]);
        const double y_nm = y[seg] + f * (y[seg + 1] - y[seg]);
        return done + 0.5 * (y[seg] + y_nm) * (nm - x[seg]);
    };
    numeric::Table am0(2);
    double below = integral(279.5);
    for (int nm = 280; nm <= 4000; ++nm) {
        const double above = integral(nm + 0.5);
        am0[0].push_back(nm);
        am0[1].push_back(above - below);
        below = above;
    }
    return am0;
}

}  // namespace atmparam
