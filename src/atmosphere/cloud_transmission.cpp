#include "atmosphere/cloud_transmission.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "atmosphere/constants.h"

namespace atmosphere {
namespace {

// Grid indices (280 + i nm).
constexpr std::size_t last_unchanged_aerosol = gridIndexOf(880);  // the comparison spectrum equals the input up to here
constexpr std::size_t index_1250nm = gridIndexOf(1250);
constexpr std::size_t index_1550nm = gridIndexOf(1550);
constexpr std::size_t albedo_first = gridIndexOf(700);
constexpr std::size_t albedo_count = 181;  // 700 ... 880 nm

// A replaced band: grid indices first ... first + count - 1, cloud table columns
// column ... column + count - 1 (column c <-> 950 + c nm), the shape normalised
// at reference_column and the spectrum scaled at reference_index.
struct CloudBand {
    std::size_t first;
    std::size_t column;
    std::size_t reference_column;
    std::size_t reference_index;
};
constexpr std::size_t band1_count = 106;  // 995 ... 1100 nm
constexpr std::size_t band2_count = 201;  // 1150 ... 1350 nm
constexpr std::size_t band3_count = 401;  // 1450 ... 1850 nm
constexpr CloudBand band1{gridIndexOf(995), 45, 45, gridIndexOf(995)};
constexpr CloudBand band2{gridIndexOf(1150), 200, 300, gridIndexOf(1250)};
constexpr CloudBand band3{gridIndexOf(1450), 500, 600, gridIndexOf(1550)};

constexpr std::size_t column_1550nm = 600;
constexpr std::size_t required_columns = 901;  // columns up to 900 (1850 nm)
constexpr std::int64_t max_row = 50;
constexpr std::int64_t row_offset = 2;       // the row used lies two after the best match
constexpr std::int64_t thin_ice_offset = 3;  // further ice rows when the 1550 nm ratio is below 0.5

constexpr double cloudy_ratio = 1.0001;
constexpr double search_start = 100;  // largest relative difference a table row may have
constexpr double cloud_temperature_offset = 13;  // degC between ambient and cloud temperature

// Cloud classes by the 1250 nm ratio r and the cloud temperature tc (degC):
// ice above r = 0.9 (thin ice, three rows further, below a 1550 nm ratio of
// 0.5); otherwise, with tc above 0, mixed above r = 0.8 and water below;
// ice for tc at or below 0.
constexpr double ice_ratio_1250nm = 0.9;
constexpr double mixed_ratio_1250nm = 0.8;
constexpr double thin_ice_ratio_1550nm = 0.5;
constexpr double no_albedo_ratio_1250nm = 0.95;  // ice cloud: no albedo bump from here on

// Peak of the cloud-albedo bump, a straight line in r per cloud phase (the
// mean of both for tc within +-5 degC), at most 1.2.
struct AlbedoLine {
    double intercept, slope;  // peak = intercept - slope r
};
constexpr AlbedoLine water_albedo_line{1.224265, 0.200798};
constexpr AlbedoLine ice_albedo_line{1.149419, 0.135371};
constexpr double mixed_phase_tc = 5;  // degC: |tc| below this takes the mean line
constexpr double max_albedo_amplitude = 0.2;

// The bump's shape: a parabola in x / 1.1 over 700-880 nm, x = (m - 753) / 50
// on the short side (700-752 nm) and (m - 754) / 130 on the long side.
constexpr std::size_t albedo_short_side = 53;  // points 700 ... 752 nm
constexpr double albedo_peak_nm = 753, albedo_long_centre_nm = 754;
constexpr double albedo_short_width = 50, albedo_long_width = 130;  // nm
constexpr double albedo_shape_scale = 1.1;

enum class CloudShape { ice, mix, water };

bool usableRow(const numeric::Table& table, std::int64_t row) {
    return row >= 0 && static_cast<std::size_t>(row) < table.size() &&
           table[static_cast<std::size_t>(row)].size() >= required_columns;
}

// Best row for the measured 1550 nm ratio: the smallest relative difference
// (the first among equal ones, NaN never wins), then two rows further, at most
// row 50; -1 when no row comes within search_start.
struct RowSearch {
    std::int64_t ice = -1;
    std::int64_t water = -1;
};

RowSearch searchRows(const numeric::Table& ic, const numeric::Table& wc, double ratio) {
    RowSearch found;
    double water_min = search_start;
    double ice_min = search_start;
    // Rows of IC, each with the WC row of the same index (WC is expected to
    // hold at least as many rows; missing or short rows are skipped).
    for (std::size_t r = 0; r < ic.size(); ++r) {
        if (r < wc.size() && wc[r].size() > column_1550nm) {
            const double w = wc[r][column_1550nm];
            const double d_w = std::abs((ratio - w) / w);
            if (water_min > d_w) {
                water_min = d_w;
                found.water = static_cast<std::int64_t>(r) + row_offset;
            }
        }
        if (ic[r].size() > column_1550nm) {
            const double v = ic[r][column_1550nm];
            const double d_i = std::abs((ratio - v) / v);
            if (ice_min > d_i) {
                ice_min = d_i;
                found.ice = static_cast<std::int64_t>(r) + row_offset;
            }
        }
    }
    found.ice = std::min(found.ice, max_row);
    found.water = std::min(found.water, max_row);
    return found;
}

// Replaces one band of s by p times the cloud shape, scaled so that s keeps its
// value at the band's reference wavelength. The scale is read anew at every
// step, ascending, as the reference element itself is rewritten on the way.
void replaceBand(numeric::Vector& s, const numeric::Vector& p, const CloudBand& band, std::size_t count, CloudShape shape,
                 const numeric::Vector& ice, const numeric::Vector& water) {
    for (std::size_t j = 0; j < count; ++j) {
        const std::size_t col = band.column + j;
        double cloud;
        switch (shape) {
            case CloudShape::ice:
                cloud = ice[col] / ice[band.reference_column];
                break;
            case CloudShape::water:
                cloud = water[col] / water[band.reference_column];
                break;
            case CloudShape::mix:
            default:
                cloud = 0.5 * (ice[col] / ice[band.reference_column] + water[col] / water[band.reference_column]);
                break;
        }
        const std::size_t m = band.first + j;
        s[m] = p[m] * cloud / (p[band.reference_index] / s[band.reference_index]);
    }
}

// Parabolic raise of 700-880 nm with its peak at 753 nm and amplitude h.
void applyAlbedoBump(numeric::Vector& s, double h) {
    for (std::size_t q = 0; q < albedo_count; ++q) {
        // x runs over (m - 753) / 50 for m = 700 ... 752 and (m - 754) / 130 for
        // m = 753 ... 880 (the point 753 nm belongs to the wide side).
        const auto m = static_cast<double>(700 + q);
        const double x = q < albedo_short_side ? (m - albedo_peak_nm) / albedo_short_width
                                               : (m - albedo_long_centre_nm) / albedo_long_width;
        const double xr = x / albedo_shape_scale;
        const double factor = (1 - xr * xr) * h + 1;
        s[albedo_first + q] = s[albedo_first + q] * factor;
    }
}

}  // namespace

void CloudTransmission(const records::InstrumentSetup& setup, const records::AtmosphericData& atmData,
                       numeric::Vector& Irr_spectrum, double ambient_temperature_c, records::RowResults& results) {
    numeric::Vector& s = Irr_spectrum;
    const auto n = static_cast<std::size_t>(setup.N);

    // Comparison spectrum: above 880 nm the aerosol extrapolated from the
    // shorter-wavelength channels alone.
    numeric::Vector p(n);
    for (std::size_t i = 0; i < n; ++i) {
        p[i] = i <= last_unchanged_aerosol ? s[i]
                                           : s[i] / results.Aerosols_transmission[i] * results.Aerosols_transmission_7ch[i];
    }
    results.Vmet_spectrum_7ch = std::move(p);
    const numeric::Vector& cmp = results.Vmet_spectrum_7ch;

    results.Ratio_1250nm = s[index_1250nm] / cmp[index_1250nm];
    results.Ratio_1550nm = s[index_1550nm] / cmp[index_1550nm];
    results.Cloudy = false;
    if (!(results.Ratio_1550nm < cloudy_ratio)) {
        return;
    }
    results.Cloudy = true;

    const numeric::Table& ic = atmData.IC;
    const numeric::Table& wc = atmData.WC;
    const RowSearch found = searchRows(ic, wc, results.Ratio_1550nm);
    std::int64_t k = found.ice;
    const std::int64_t w = found.water;

    const double r1250 = results.Ratio_1250nm;
    const double tc = ambient_temperature_c - cloud_temperature_offset;
    CloudShape shape = CloudShape::ice;
    bool albedo_correction = false;
    if (r1250 > ice_ratio_1250nm) {
        if (results.Ratio_1550nm < thin_ice_ratio_1550nm && k >= 0) {
            k = std::min(k + thin_ice_offset, max_row);
        }
        albedo_correction = r1250 < no_albedo_ratio_1250nm;
    } else if (r1250 > mixed_ratio_1250nm && tc > 0) {
        shape = CloudShape::mix;
        albedo_correction = true;
    } else if (tc > 0) {
        shape = CloudShape::water;
        albedo_correction = true;
    } else {
        albedo_correction = r1250 < no_albedo_ratio_1250nm;
    }

    // The shapes always start from the ice row; mixed and water cloud need the
    // water row too. Without them the spectrum stays as it is.
    if (!usableRow(ic, k) || (shape != CloudShape::ice && !usableRow(wc, w))) {
        return;
    }
    const numeric::Vector& ice_row = ic[static_cast<std::size_t>(k)];
    const numeric::Vector& water_row = shape == CloudShape::ice ? ice_row : wc[static_cast<std::size_t>(w)];

    if (albedo_correction) {
        const double water_line = water_albedo_line.intercept - water_albedo_line.slope * r1250;
        const double ice_line = ice_albedo_line.intercept - ice_albedo_line.slope * r1250;
        double albedo_peak = tc > 0 ? water_line : ice_line;
        if (-mixed_phase_tc < tc && tc < mixed_phase_tc) {
            albedo_peak = (ice_line + water_line) * 0.5;
        }
        applyAlbedoBump(s, std::min(max_albedo_amplitude, albedo_peak - 1));
    }

    replaceBand(s, cmp, band1, band1_count, shape, ice_row, water_row);
    replaceBand(s, cmp, band2, band2_count, shape, ice_row, water_row);
    replaceBand(s, cmp, band3, band3_count, shape, ice_row, water_row);
}

}  // namespace atmosphere
