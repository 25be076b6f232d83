/*
 * Loads atmParam.data into a ReferenceTables object or returns the first error. The file is read,
 * decoded and checked, then the sites are checked, and only after that are the working tables
 * built by indexing without further bounds checks. The filter views point into the object's own
 * AtmData, so each move has to set them again.
 */
#include "reference_data/reference_data.h"

#include <string>
#include <variant>

#include "file_safety/executable_folder.h"
#include "file_safety/input_file.h"
#include "numeric/array.h"
#include "reference_data/atm_param_reader.h"
#include "reference_data/data_faults.h"

namespace reference_data {

namespace {

// month counts from 0, so 0 selects O3_map_01 and 11 selects O3_map_12. Neither index is checked
// here, and the returned reference lives only as long as data.
const std::vector<double>& mapRow(const records::Data& data, int month, std::int64_t row) {
    const numeric::Table* maps[] = {&data.O3_map_01, &data.O3_map_02, &data.O3_map_03, &data.O3_map_04,
                                  &data.O3_map_05, &data.O3_map_06, &data.O3_map_07, &data.O3_map_08,
                                  &data.O3_map_09, &data.O3_map_10, &data.O3_map_11, &data.O3_map_12};
    return (*maps[month])[static_cast<std::size_t>(row)];
}

// The pointers are given by position, so their order must follow the members of records::Filter.
// They lead into d and must be taken again whenever the tables get a new owner.
records::Filter filterViews(const records::Data& d) {
    return records::Filter{&d.T365nm_10nm, &d.T420nm_10nm, &d.T425nm_25nm, &d.T492nm_10nm,
                           &d.T610nm_10nm, &d.T676nm_10nm, &d.T780nm_10nm, &d.T880nm_10nm,
                           &d.T940nm_10nm, &d.T950nm_10nm, &d.T1250nm_25nm, &d.T1550nm_25nm};
}

}  // namespace

ReferenceTables::ReferenceTables(ReferenceTables&& other) noexcept
    : AtmData(std::move(other.AtmData)),
      atmosphericData(std::move(other.atmosphericData)),
      Responsivity(std::move(other.Responsivity)),
      filter(filterViews(AtmData)) {
    // The source stays a valid object, so its views are set to its own tables, whatever the move
    // left in them.
    other.filter = filterViews(other.AtmData);
}

ReferenceTables& ReferenceTables::operator=(ReferenceTables&& other) noexcept {
    AtmData = std::move(other.AtmData);
    atmosphericData = std::move(other.atmosphericData);
    Responsivity = std::move(other.Responsivity);
    // Copying other.filter instead would leave this object viewing tables that belong to other.
    filter = filterViews(AtmData);
    other.filter = filterViews(other.AtmData);
    return *this;
}

LoadedTables LoadData(const std::vector<double>& Latitude, const std::vector<double>& Longitude,
                      records::InstrumentKind kind) {
    return LoadDataFrom(file_safety::ExecutableFolder() / "atmParam.data", Latitude, Longitude, kind);
}

LoadedTables LoadDataFrom(const std::filesystem::path& path, const std::vector<double>& Latitude,
                          const std::vector<double>& Longitude, records::InstrumentKind kind) {
    const std::string source = path.filename().string();
    // The loops below run over Latitude and use the same index in Longitude, so unequal lengths
    // must stop here. Two empty lists pass and give an empty MonthlyO3.
    if (Latitude.size() != Longitude.size()) {
        return records::Error{source + ": " + std::to_string(Latitude.size()) + " latitudes but " +
                                std::to_string(Longitude.size()) + " longitudes"};
    }
    auto stream = file_safety::ReadRegularFile(path, kMaxAtmParamBytes, "an atmParam.data");
    if (auto* error = std::get_if<records::Error>(&stream)) return *error;

    DecodedData decoded = DecodeAtmParam(std::get<std::string>(stream), source);
    if (decoded.error) return *decoded.error;
    // This must come before the tables are built: it ensures 181 rows of 241 values in every ozone
    // map, which the site loop relies on. For a direct instrument IC and WC may be short or empty,
    // and they are copied as they are.
    if (auto fault = CheckTables(decoded.data, source, kind)) return *fault;
    for (std::size_t k = 0; k < Latitude.size(); ++k) {
        if (auto fault = CheckSite(Latitude[k], Longitude[k], source)) return *fault;
    }

    // Everything is valid: build the tables.
    LoadedTables loaded{std::in_place_type<ReferenceTables>};
    ReferenceTables& tables = std::get<ReferenceTables>(loaded);
    // From here on d, not decoded.data, is the source of the tables, because the move has emptied
    // the latter of its role.
    tables.AtmData = std::move(decoded.data);
    const records::Data& d = tables.AtmData;
    records::AtmosphericData& atmosphericData = tables.atmosphericData;
    numeric::Table monthly;
    // The values go in by position, so a change to the order of the members of AtmosphericData
    // must be repeated here. The two empty entries leave room for members without a file table;
    // Am0 and MonthlyO3 are assigned further down.
    atmosphericData = records::AtmosphericData{
        numeric::Copy2dArr(d.CH4),  numeric::Copy2dArr(d.CO),   numeric::Copy2dArr(d.CO2),  numeric::Copy2dArr(d.N2),
        numeric::Copy2dArr(d.N2O),  numeric::Copy2dArr(d.O2),   numeric::Copy2dArr(d.O4),   numeric::Copy2dArr(d.HNO3),
        numeric::Copy2dArr(d.HNO2), numeric::Copy2dArr(d.NO),   numeric::Copy2dArr(d.NO2),  numeric::Copy2dArr(d.NO3),
        numeric::Copy2dArr(d.SO2U), numeric::Copy2dArr(d.SO2I), numeric::Copy2dArr(d.CH2O), numeric::Copy2dArr(d.NH3),
        numeric::Copy2dArr(d.ClNO), numeric::Copy2dArr(d.BrO),  numeric::Copy2dArr(d.O3U),  numeric::Copy2dArr(d.O3I),
        numeric::Copy2dArr(d.O3T),  numeric::Copy2dArr(d.H2O),  numeric::Copy2dArr(d.AM0_orvelle), {},
        {},                       numeric::Copy2dArr(d.IC),   numeric::Copy2dArr(d.WC)};
    atmosphericData.Am0 = numeric::Copy2dArr(atmosphericData.Am0_ref);

    // Ozone climatology: one row of twelve monthly values per site.
    for (std::size_t k = 0; k < Latitude.size(); ++k) {
        // Latitude 50.2 and longitude 12 give steps 50 and 8, hence row 140 and column 128. The
        // largest accepted values, 90 and 180, give row 180 and column 240, the last cell of a
        // map.
        const OzoneCell cell = OzoneMapCell(Latitude[k], Longitude[k]);
        std::vector<double> months(12);
        for (int m = 0; m < 12; ++m) months[static_cast<std::size_t>(m)] = mapRow(d, m, cell.row)[static_cast<std::size_t>(cell.column)];
        // Rows are added in site order, so MonthlyO3[k] belongs to Latitude[k] and Longitude[k].
        monthly.push_back(std::move(months));
    }
    atmosphericData.MonthlyO3 = std::move(monthly);

    tables.Responsivity.Si_responsivity_BPW20RF = numeric::Copy2dArr(d.Si_responsivity_BPW20RF);
    tables.Responsivity.Si_responsivity_s2386_44k = numeric::Copy2dArr(d.Si_responsivity_s2386_44k);
    tables.Responsivity.Ingaas_responsivity_g12180 = numeric::Copy2dArr(d.Ingaas_responsivity_g12180);

    // d refers to the tables inside the result, so the views do not hang on the local decoded
    // object.
    tables.filter = filterViews(d);
    return loaded;
}

}  // namespace reference_data
