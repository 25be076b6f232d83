#include "reference_data/data_faults.h"

#include <charconv>
#include <cmath>
#include <string>

#include "reference_data/data_fields.h"

namespace reference_data {

namespace {

using records::Data;

// Rows first_row ... last_row of a table need at least `values` elements;
// the table needs at least last_row + 1 rows. last_row = AllRows: every row,
// and at least `rows` of them.
constexpr int AllRows = -1;
struct Need {
    std::string_view table;
    int first_row;
    int last_row;
    std::size_t values;
    std::size_t rows = 0;
};

// Channel windows: c - h ... c + h nm on the 1 nm grid whose index k is
// 300 + k nm, so a window needs c + h - 299 values. Direct instruments use
// h = 30, global ones h = 40; the filters of each channel set are those of
// the instrument configuration.
constexpr std::size_t Window(int centre, int half_band) { return static_cast<std::size_t>(centre + half_band - 299); }

constexpr Need Needs[] = {
    // Filter curves (row 1) over their channels' windows.
    {"T365nm_10nm", 1, 1, Window(365, 40)},
    {"T420nm_10nm", 1, 1, Window(420, 40)},
    {"T425nm_25nm", 1, 1, Window(425, 30)},
    {"T492nm_10nm", 1, 1, Window(492, 40)},
    // Row 0 of the 610 nm curve is the wavelength axis of every visible channel.
    {"T610nm_10nm", 0, 0, Window(940, 40)},
    {"T610nm_10nm", 1, 1, Window(610, 40)},
    {"T676nm_10nm", 1, 1, Window(676, 40)},
    {"T780nm_10nm", 1, 1, Window(780, 30)},
    {"T880nm_10nm", 1, 1, Window(880, 40)},
    {"T940nm_10nm", 1, 1, Window(940, 40)},
    {"T950nm_10nm", 1, 1, Window(950, 30)},
    // Row 0 of the 1250 nm curve is the wavelength axis of the infrared channels.
    {"T1250nm_25nm", 0, 0, Window(1550, 40)},
    {"T1250nm_25nm", 1, 1, Window(1250, 40)},
    {"T1550nm_25nm", 1, 1, Window(1550, 40)},
    // Detectors (row 1) over the windows of the channels they serve.
    {"Si_responsivity_BPW20RF", 1, 1, Window(950, 30)},
    {"Si_responsivity_s2386_44k", 1, 1, Window(940, 40)},
    {"Ingaas_responsivity_g12180", 1, 1, Window(1550, 40)},
    // Extraterrestrial spectrum 280 ... 4000 nm.
    {"AM0_orvelle", 0, 1, 3721},
    // Mixed gases (row 1) over their bands.
    {"CH4", 1, 1, 2384},
    {"CO", 1, 1, 96},
    {"CO2", 1, 1, 2965},
    {"N2", 1, 1, 356},
    {"N2O", 1, 1, 2051},
    {"O2", 1, 1, 955},
    {"O4", 1, 1, 1314},
    // Trace gases: cross-section row 1, temperature coefficients row 2 (row 3 for ClNO).
    {"HNO3", 1, 2, 71},
    {"HNO2", 1, 1, 98},
    {"NO", 1, 1, 101},
    {"NO2", 1, 2, 647},
    {"NO3", 1, 2, 304},
    {"SO2U", 1, 2, 141},
    {"SO2I", 1, 1, 46},
    {"CH2O", 1, 2, 121},
    {"NH3", 1, 1, 2101},
    {"ClNO", 1, 3, 153},
    {"BrO", 1, 1, 89},
    // Ozone: cross-section and temperature coefficients 280 ... 1091 nm,
    // infrared coefficients 2470 ... 4000 nm, and the effective-temperature
    // table whose altitudes 0 ... 100 are searched and whose next element is used.
    {"O3U", 1, 3, 812},
    {"O3I", 1, 1, 1531},
    {"O3T", 0, 4, 102},
    // Water-vapour band model: rows 1 ... 16 from 440 to 4000 nm.
    {"H2O", 1, 16, 3561},
    // Monthly ozone maps, 181 latitudes x 241 longitudes.
    {"O3_map_01", 0, 180, 241}, {"O3_map_02", 0, 180, 241}, {"O3_map_03", 0, 180, 241},
    {"O3_map_04", 0, 180, 241}, {"O3_map_05", 0, 180, 241}, {"O3_map_06", 0, 180, 241},
    {"O3_map_07", 0, 180, 241}, {"O3_map_08", 0, 180, 241}, {"O3_map_09", 0, 180, 241},
    {"O3_map_10", 0, 180, 241}, {"O3_map_11", 0, 180, 241}, {"O3_map_12", 0, 180, 241},
};

// Cloud tables, read only by the global instrument's cloud step: every row is
// read at 1550 nm (column 600) and a chosen row up to 1850 nm (column 900);
// chosen rows go up to 50.
constexpr Need CloudNeeds[] = {
    {"IC", 0, AllRows, 901, 51},
    {"WC", 0, AllRows, 901, 51},
};

const numeric::Table& TableNamed(const Data& data, std::string_view name) {
    for (const auto& field : DataFields) {
        if (field.name == name) return data.*(field.table);
    }
    static const numeric::Table none;
    return none;
}

records::Error TooFewRows(std::string_view source, std::string_view table, std::size_t found, std::size_t needed) {
    return {std::string(source) + ": table " + std::string(table) + " has " + std::to_string(found) +
            " rows, at least " + std::to_string(needed) + " needed"};
}

std::string Shortest(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

template <std::size_t N>
records::MaybeError checkNeeds(const Data& data, std::string_view source, const Need (&needs)[N]) {
    for (const Need& need : needs) {
        const numeric::Table& table = TableNamed(data, need.table);
        const std::size_t rows = need.last_row == AllRows ? need.rows : static_cast<std::size_t>(need.last_row) + 1;
        if (table.size() < rows) return TooFewRows(source, need.table, table.size(), rows);
        const std::size_t last = need.last_row == AllRows ? table.size() - 1 : static_cast<std::size_t>(need.last_row);
        for (std::size_t r = static_cast<std::size_t>(need.first_row); r <= last; ++r) {
            if (table[r].size() < need.values) {
                return records::Error{std::string(source) + ": table " + std::string(need.table) + " row " +
                                        std::to_string(r) + " has " + std::to_string(table[r].size()) +
                                        " values, at least " + std::to_string(need.values) + " needed"};
            }
        }
    }
    return std::nullopt;
}

}  // namespace

records::MaybeError CheckTables(const Data& data, std::string_view source, records::InstrumentKind kind) {
    if (auto fault = checkNeeds(data, source, Needs)) return fault;
    if (kind == records::InstrumentKind::Direct) return std::nullopt;
    if (auto fault = checkNeeds(data, source, CloudNeeds)) return fault;
    // The cloud row search walks the rows of IC and reads WC at the same rows.
    if (data.WC.size() < data.IC.size()) return TooFewRows(source, "WC", data.WC.size(), data.IC.size());
    return std::nullopt;
}

records::MaybeError CheckSite(double latitude, double longitude, std::string_view source) {
    const bool inside = latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180;
    if (inside) return std::nullopt;  // NaN fails every comparison above
    return records::Error{std::string(source) + ": the site at latitude " + Shortest(latitude) + ", longitude " +
                            Shortest(longitude) +
                            " lies outside the ozone maps (latitude -90 to 90, longitude -180 to 180 degrees)"};
}

OzoneCell OzoneMapCell(double latitude, double longitude) {
    const double lat_step = std::trunc(latitude + 0.5);
    const double lon_scaled = longitude / 1.5;
    const double lon_step = std::trunc(lon_scaled + 0.5);
    return {static_cast<std::int64_t>(std::fabs(-90 - lat_step)), static_cast<std::int64_t>(std::fabs(-120 - lon_step))};
}

}  // namespace reference_data
