/*
 * Fills the twelve monthly ozone tables from one formula in latitude, longitude and month, so they
 * need no input.
 */
#include "ozone_maps.h"

#include <cmath>

#include "numeric/math.h"

namespace atmparam {

namespace {

using numeric::Table;
using numeric::Vector;

constexpr double Pi = numeric::Pi;

Table OzoneMap(int month) {
    Table map(181, Vector(241));
    for (int r = 0; r < 181; ++r) {
        const double lat = r - 90;
        const double s = std::sin(lat * Pi / 180);
        // Month 4 lies half a month past the northern peak and gives cos(15 deg) = 0.966 there,
        // but -0.966 in the south. The jump between the two at the equator does not show, because
        // season is multiplied by |s|, which is 0 there.
        const double peak_month = lat >= 0 ? 3.5 : 9.5;
        const double season = std::cos(2 * Pi * (month - peak_month) / 12);
        for (int c = 0; c < 241; ++c) {
            const double lon = -180 + 1.5 * c;
            const double wave = 5 * std::cos(lat * Pi / 180) * std::sin(2 * lon * Pi / 180);
            map[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = 265 + 95 * s * s + 60 * std::fabs(s) * season + wave;
        }
    }
    return map;
}

}  // namespace

void AddOzoneMaps(records::Data& d) {
    Table* maps[] = {&d.O3_map_01, &d.O3_map_02, &d.O3_map_03, &d.O3_map_04, &d.O3_map_05, &d.O3_map_06,
                     &d.O3_map_07, &d.O3_map_08, &d.O3_map_09, &d.O3_map_10, &d.O3_map_11, &d.O3_map_12};
    for (int m = 0; m < 12; ++m) *maps[m] = OzoneMap(m + 1);
}

}  // namespace atmparam
