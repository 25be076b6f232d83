#include "spectrumGenerator/reference_data.h"

#include <string>
#include <variant>

#include "numgo/array.h"
#include "spectrumGenerator/atm_param_reader.h"
#include "spectrumGenerator/data_faults.h"
#include "variables/executable_folder.h"
#include "variables/input_file.h"

namespace spectrumGenerator {

namespace {

const std::vector<double>& mapRow(const variables::Data& data, int month, std::int64_t row) {
    const numgo::Table* maps[] = {&data.O3_map_01, &data.O3_map_02, &data.O3_map_03, &data.O3_map_04,
                                  &data.O3_map_05, &data.O3_map_06, &data.O3_map_07, &data.O3_map_08,
                                  &data.O3_map_09, &data.O3_map_10, &data.O3_map_11, &data.O3_map_12};
    return (*maps[month])[static_cast<std::size_t>(row)];
}

}  // namespace

variables::MaybeError LoadData(const std::vector<double>& Latitude, const std::vector<double>& Longitude,
                               variables::InstrumentKind kind) {
    return LoadDataFrom(variables::ExecutableFolder() / "atmParam.data", Latitude, Longitude, kind);
}

variables::MaybeError LoadDataFrom(const std::filesystem::path& path, const std::vector<double>& Latitude,
                                   const std::vector<double>& Longitude, variables::InstrumentKind kind) {
    const std::string source = path.filename().string();
    if (Latitude.size() != Longitude.size()) {
        return variables::Error{source + ": " + std::to_string(Latitude.size()) + " latitudes but " +
                                std::to_string(Longitude.size()) + " longitudes"};
    }
    auto stream = variables::ReadRegularFile(path, kMaxAtmParamBytes, "an atmParam.data");
    if (auto* error = std::get_if<variables::Error>(&stream)) return *error;

    DecodedData decoded = DecodeAtmParam(std::get<std::string>(stream), source);
    if (decoded.error) return decoded.error;
    if (auto fault = CheckTables(decoded.data, source, kind)) return fault;
    for (std::size_t k = 0; k < Latitude.size(); ++k) {
        if (auto fault = CheckSite(Latitude[k], Longitude[k], source)) return fault;
    }

    // Everything is valid: fill the package-level records.
    AtmData = std::move(decoded.data);
    const variables::Data& d = AtmData;
    numgo::Table monthly = std::move(atmosphericData.MonthlyO3);
    atmosphericData = variables::AtmosphericData{
        numgo::Copy2dArr(d.CH4),  numgo::Copy2dArr(d.CO),   numgo::Copy2dArr(d.CO2),  numgo::Copy2dArr(d.N2),
        numgo::Copy2dArr(d.N2O),  numgo::Copy2dArr(d.O2),   numgo::Copy2dArr(d.O4),   numgo::Copy2dArr(d.HNO3),
        numgo::Copy2dArr(d.HNO2), numgo::Copy2dArr(d.NO),   numgo::Copy2dArr(d.NO2),  numgo::Copy2dArr(d.NO3),
        numgo::Copy2dArr(d.SO2U), numgo::Copy2dArr(d.SO2I), numgo::Copy2dArr(d.CH2O), numgo::Copy2dArr(d.NH3),
        numgo::Copy2dArr(d.ClNO), numgo::Copy2dArr(d.BrO),  numgo::Copy2dArr(d.O3U),  numgo::Copy2dArr(d.O3I),
        numgo::Copy2dArr(d.O3T),  numgo::Copy2dArr(d.H2O),  numgo::Copy2dArr(d.AM0_orvelle), {},
        {},                       numgo::Copy2dArr(d.IC),   numgo::Copy2dArr(d.WC)};
    atmosphericData.Am0 = numgo::Copy2dArr(atmosphericData.Am0_ref);

    // Ozone climatology: one row of twelve monthly values per site.
    for (std::size_t k = 0; k < Latitude.size(); ++k) {
        const OzoneCell cell = OzoneMapCell(Latitude[k], Longitude[k]);
        std::vector<double> months(12);
        for (int m = 0; m < 12; ++m) months[static_cast<std::size_t>(m)] = mapRow(d, m, cell.row)[static_cast<std::size_t>(cell.column)];
        monthly.push_back(std::move(months));
    }
    atmosphericData.MonthlyO3 = std::move(monthly);

    Responsivity.Si_responsivity_BPW20RF = numgo::Copy2dArr(d.Si_responsivity_BPW20RF);
    Responsivity.Si_responsivity_s2386_44k = numgo::Copy2dArr(d.Si_responsivity_s2386_44k);
    Responsivity.Ingaas_responsivity_g12180 = numgo::Copy2dArr(d.Ingaas_responsivity_g12180);

    filter = variables::Filter{&d.T365nm_10nm, &d.T420nm_10nm, &d.T425nm_25nm, &d.T492nm_10nm,
                               &d.T610nm_10nm, &d.T676nm_10nm, &d.T780nm_10nm, &d.T880nm_10nm,
                               &d.T940nm_10nm, &d.T950nm_10nm, &d.T1250nm_25nm, &d.T1550nm_25nm};
    return std::nullopt;
}

}  // namespace spectrumGenerator
