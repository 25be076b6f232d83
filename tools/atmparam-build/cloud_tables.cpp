#include "cloud_tables.h"

#include <cmath>

#include "gaussian_bands.h"

namespace atmparam {

namespace {

using numeric::Table;
using numeric::Vector;

// Cloud shapes: column c is 950 + c nm.
Table CloudTable(const std::vector<Band>& absorption) {
    const double at1550 = 0.02 + Bands(absorption, 1550);
    Table t(51, Vector(901));
    for (int r = 0; r < 51; ++r) {
        const double t1550 = 1 - 0.016 * r;
        const double s = -std::log(t1550);
        for (int c = 0; c < 901; ++c) {
            const double a = (0.02 + Bands(absorption, 950 + c)) / at1550;
            t[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = std::exp(-s * a);
        }
    }
    return t;
}

}  // namespace

void AddCloudTables(records::Data& d) {
    // Ice absorbs most near 1.5-1.55 um, water near 1.45 um; both weakly at 1.03 and 1.25 um.
    d.IC = CloudTable({{1030, 40, 0.05}, {1250, 60, 0.15}, {1530, 90, 1.0}, {1800, 80, 0.4}});
    d.WC = CloudTable({{1030, 40, 0.04}, {1200, 60, 0.12}, {1460, 80, 1.0}, {1800, 80, 0.5}});
}

}  // namespace atmparam
